# Sourced by the kelmosa-cut benches: work_folder NAME makes $work, a folder of its
# own on tmpfs where /dev/shm can be written (else in /tmp), removed on exit.
work_folder() {
  local base=/tmp
  [ -w /dev/shm ] && base=/dev/shm
  work=$(mktemp -d "$base/$1.XXXXXX")
  trap 'rm -rf "$work"' EXIT
}
