#!/usr/bin/env bash
# The tool's exit code as a script on a Wine host reads it: the exit status of the Wine
# loader that runs the tool, as a scheduled task's shell sees it. A Windows parent
# reads the code the tool returned, even where wineserver then had to kill the process
# (exit status 137 here), so the harness of console_tool.h cannot see this.
# Every changing run with the history ends with the code of what it reported, however
# quickly it ends: runs that write and runs that find nothing to change, many times
# each, every status and output checked.
#   exit_codes_test.sh TOOL [TIMES]   (in a Wine slot: cmake/wine-run PREFIX --host)
set -u
. "$(dirname "$(realpath "$0")")/../../cmake/wine-env"
tool=$1
times=${2:-60}

# A copy of the tool in a folder of its own: its member files and history go beside it.
folder=$(mktemp -d)
product_key='HKLM\Software\Vardel\Vardel Quorin'
clean_registry() {
  "$wine_exe" 'C:\windows\system32\reg.exe' delete "$product_key" /reg:32 /f >/dev/null 2>&1 || true
}
trap 'clean_registry; rm -rf "$folder"' EXIT
cp "$tool" "$folder/TarqQuorinCmd.exe"
windows_folder="Z:${folder//\//\\}"
clean_registry

runs=0
failures=0
# expect LABEL OUTPUT INPUT ARGUMENTS...: one run, its exit status 0, OUTPUT its only
# line of standard output and nothing on its standard error.
expect() {
  local label=$1 expected=$2 input=$3 status out err
  shift 3
  runs=$((runs + 1))
  printf '%s' "$input" | timeout 60 "$wine_exe" "$windows_folder\\TarqQuorinCmd.exe" "$@" >"$folder/out" 2>"$folder/err"
  status=$?
  out=$(tr -d '\r' <"$folder/out")
  err=$(tr -d '\r' <"$folder/err")
  if [ "$status" -ne 0 ] || [ "$out" != "$expected" ] || [ -n "$err" ]; then
    failures=$((failures + 1))
    if [ $failures -le 10 ]; then
      echo "FAILED: $label (run $runs: $*): exit status $status$([ "$status" -gt 128 ] && echo " (signal $((status - 128)))")"
      echo "  expected: $expected"
      echo "  output:   $out"
      [ -z "$err" ] || echo "  error:    $err"
    fi
  fi
}

expect "a list added" "Added the list \"exit\"; its member file is $windows_folder\\Lists\\exit (0).txt" "" add-list exit
for ((i = 1; i <= times; i++)); do
  address="banned$i@example.com"
  member="member$i@example.com"
  expect "a new address banned" "Banned \"$address\"." "" ban "$address"
  expect "a banned address banned again" "\"$address\" is already banned; nothing changed." "" ban "$address"
  expect "a new member added" 'Added 1 member to "exit".' "$member"$'\r\n' add-members exit -
  expect "a member on the list added again" 'Added 0 members to "exit" (1 was already on it).' "$member"$'\r\n' \
    add-members exit -
done

# The history holds an entry for each run that wrote (within its limit of 200), and
# none for a run that did not.
entries=$(find "$folder/History" -mindepth 1 -maxdepth 1 -type d | wc -l)
if [ "$entries" -ne $((2 * times + 1)) ]; then
  failures=$((failures + 1))
  echo "FAILED: the history holds $entries entries, not one for each of the $((2 * times + 1)) runs that wrote"
fi

echo "$runs runs of the tool, $failures failed"
[ $failures -eq 0 ]
