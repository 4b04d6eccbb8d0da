#!/bin/bash
# link_graph.sh CONTRACTS STORAGE: fails when the link graph goes against the
# layers, as contracts reaching the engines would: libostrel_contracts.so
# must not need libostrel_storage.so, nor use a symbol only the storage
# library defines, while the storage library needs the contracts.
set -uo pipefail
contracts=$1
storage=$2

needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }

status=0
if needed "$contracts" | grep -qx "$(basename "$storage")"; then
  echo "$contracts needs $(basename "$storage")"
  status=1
fi
if ! needed "$storage" | grep -qx "$(basename "$contracts")"; then
  echo "$storage does not need $(basename "$contracts")"
  status=1
fi
# Symbols the contracts library leaves undefined that the storage library
# defines: a call from contracts into the engines.
undefined=$(nm -D --undefined-only "$contracts" | awk '{print $NF}' | sort -u) || exit 2
defined=$(nm -D --defined-only "$storage" | awk '{print $NF}' | sort -u) || exit 2
[ -n "$defined" ] || { echo "$storage defines no symbol: the check cannot work"; exit 2; }
crossing=$(comm -12 <(echo "$undefined") <(echo "$defined"))
if [ -n "$crossing" ]; then
  echo "$contracts uses what $storage defines:"
  echo "$crossing" | c++filt | sed 's/^/  /'
  status=1
fi
exit $status
