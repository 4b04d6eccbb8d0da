#!/bin/bash
# no_fault_exports.sh LIBRARY...: fails when a product library exports a symbol
# of the fault injection (the statement fault plan, the SQLite file-system
# shim), or when a library's exports cannot be read at all. "Default" is no
# fault.
set -uo pipefail

pattern='(?i)((?<!de)fault|injected|SqliteIo|FailStatement|CountStatement|UncountedStatements|StatementsCounted)'

# The pattern must catch the names the fault injection uses, or the check
# below would pass whatever the libraries export.
for probe in 'ostrel::contracts::FailStatementAfter(long)' 'ostrel::faults::InstallSqliteFaultVfs()' \
             'ostrel::faults::SqliteIoFaultStruck()' 'ostrel::contracts::CountStatement(std::basic_string_view<char>)'; do
  if ! grep -qP "$pattern" <<<"$probe"; then
    echo "the check does not recognise $probe"
    exit 2
  fi
done
if grep -qP "$pattern" <<<'ostrel::platform::Form::DefaultButton() const'; then
  echo "the check takes a default button for a fault"
  exit 2
fi

status=0
for library in "$@"; do
  if ! symbols=$(nm -D --defined-only --demangle "$library" | cut -d' ' -f3-); then
    echo "$library: nm failed"
    status=1
    continue
  fi
  if [ -z "$symbols" ]; then
    echo "$library: exports nothing that could be read"
    status=1
    continue
  fi
  found=$(grep -P "$pattern" <<<"$symbols")
  if [ -n "$found" ]; then
    echo "$library exports fault-injection symbols:"
    echo "$found"
    status=1
  else
    echo "$library: $(wc -l <<<"$symbols") exports, none of the fault injection"
  fi
done
exit $status
