# Reads the output of one ostrel_bench run (Google Benchmark's console table,
# then the block of ratios) for the section that scripts/bench writes into
# docs/performance.md:
#   awk -v date=... -v machine=... -v code=... -v command=... -v wall=... -f figures_markdown.awk RUN
#     the run's facts and a table of the ratios with their targets;
#   awk -v mode=medians -f figures_markdown.awk RUN
#     one table row per benchmark with its median (and its counter, if any).
function esc(s) { gsub(/\|/, "\\|", s); return s }
{ gsub(/\033\[[0-9;]*m/, "") }
/^Ratios of medians measured in this run/ { inratios = 1; next }
inratios && /^ +(n\/a|[0-9.]+) / {
  line = $0
  sub(/^ +/, "", line)
  value = line; sub(/ .*/, "", value)
  rest = substr(line, length(value) + 1); sub(/^ +/, "", rest)
  target = "—"; verdict = ""
  if (rest ~ /^\(no target\)/) {
    sub(/^\(no target\) +/, "", rest); verdict = "for reading the others"
  } else if (rest ~ /^target <= /) {
    target = rest; sub(/^target <= /, "", target); sub(/ .*/, "", target)
    rest = substr(rest, index(rest, target) + length(target)); sub(/^ +/, "", rest)
    if (rest ~ /^met/) { verdict = "met"; sub(/^met +/, "", rest) }
    else { verdict = rest; sub(/  .*/, "", verdict); verdict = "**" tolower(verdict) "**"; sub(/^MISSED by [0-9]+% +/, "", rest) }
    target = "≤ " target
  } else if (value == "n/a") {
    verdict = "**not measured**"
  }
  n++; label[n] = rest; val[n] = value; tgt[n] = target; ver[n] = verdict
  next
}
inratios && /^ +not measured: / { m = $0; sub(/^ +not measured: /, "", m); why[n] = m; next }
mode == "medians" && /_median / && !inratios {
  name = $1; sub(/\/iterations:[0-9]+/, "", name); sub(/\/repeats:[0-9]+/, "", name)
  sub(/\/(manual|real)_time_median$/, "", name); sub(/_median$/, "", name)
  k++; bname[k] = name; btime[k] = $2 " " $3
  extra[k] = ""
  if (NF >= 7 && $7 ~ /[0-9]/) extra[k] = $7
}
END {
  if (mode == "medians") {
    for (i = 1; i <= k; i++) print "| `" bname[i] "` | " btime[i] " | " extra[i] " |"
    exit
  }
  print "- Date of the run: " date
  print "- Machine: " machine
  print "- Code measured: " code
  print "- Command: `" command "` (" wall " wall time in all)"
  print "- Full output: `build/bench/bench-run.txt` (rewritten by every run)"
  print ""
  print "| Figure | Measured | Target | |"
  print "|---|---|---|---|"
  for (i = 1; i <= n; i++) {
    v = val[i]; if (v == "n/a" && why[i] != "") v = "n/a (" esc(why[i]) ")"
    print "| " esc(label[i]) " | " v " | " tgt[i] " | " ver[i] " |"
  }
}
