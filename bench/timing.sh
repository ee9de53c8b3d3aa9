# The timing the kelmosa-cut benches share, sourced by them: a command run over
# rounds under GNU time, and the medians of its wall and processor time with the
# largest of its peak resident memory (GNU time's %e, %U + %S and %M).
[ -x /usr/bin/time ] || { echo "needs GNU time in /usr/bin/time" >&2; exit 2; }

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# time_rounds ROUNDS FOLDER BEFORE COMMAND...: COMMAND run ROUNDS times in FOLDER,
# the command BEFORE (":" for nothing) run ahead of each round. Sets timed_wall and
# timed_cpu, the medians in seconds, and timed_peak_kb. A round that fails ends the
# rounds: it returns 1, with what that round wrote to its error output in
# timed_failure.
time_rounds() {
  local count=$1 folder=$2 before=$3
  shift 3
  local times=() cpus=() out fields k
  timed_peak_kb=0
  for ((k = 0; k < count; k++)); do
    "$before"
    if ! out=$(cd "$folder" && /usr/bin/time -f '%e %U %S %M' "$@" 2>&1 >/dev/null); then
      timed_failure=$out
      return 1
    fi
    read -r -a fields <<<"$(tail -n 1 <<<"$out")"
    times+=("${fields[0]}")
    cpus+=("$(awk -v u="${fields[1]}" -v s="${fields[2]}" 'BEGIN { printf "%.2f", u + s }')")
    if (( fields[3] > timed_peak_kb )); then timed_peak_kb=${fields[3]}; fi
  done
  timed_wall=$(printf '%s\n' "${times[@]}" | median)
  timed_cpu=$(printf '%s\n' "${cpus[@]}" | median)
}
