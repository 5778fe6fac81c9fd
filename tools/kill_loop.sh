#!/bin/bash
# The long kill loop: runs the real program headless on a station of its own, adding contacts,
# packing the log and installing over the station, and kills it (SIGKILL) at a random moment
# of each run. After every kill the contact table is checked (every contact whose run had
# saved it is still there, none is blank, partial or there twice) and the station must open
# again (an installation cut short is run again first, as the operator would). Ends with the
# figures.
#
#   tools/kill_loop.sh [BUILD_DIR] [KILLS] [SEED]
#
# BUILD_DIR defaults to build (bin/talvo and share/talvo inside it), KILLS to 1000.
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
kills="${2:-1000}"
seed="${3:-$$}"
bin="$build/bin/talvo"
shipped="$build/share/talvo"
[ -x "$bin" ] || { echo "no program at $bin" >&2; exit 2; }

work="$(mktemp -d /tmp/talvo-kill-loop.XXXXXX)"
trap 'rm -rf "$work"' EXIT
cd "$work"
export TALVO_CALL=W1KIL TALVO_DRIVE_A="$shipped" TALVO_CLOCK='2026-03-01 12:00:00' TALVO_SCREEN=/dev/null
export TALVO_FREE_BYTES=100000000000
RANDOM=$((seed % 32768))

leave_setup='{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}'

# run KEYS [ARGS...]: the program with these keys; prints its exit status.
run() {
  printf '%s' "$1" > keys.txt
  shift
  TALVO_KEYS=keys.txt "$bin" "$@" >/dev/null 2>&1
  echo $?
}

# run_killed SECONDS KEYS [ARGS...]: the same, killed after SECONDS; prints 137 when killed.
run_killed() {
  local delay="$1" keys="$2"
  shift 2
  printf '%s' "$keys" > keys.txt
  TALVO_KEYS=keys.txt timeout -s KILL "$delay" "$bin" "$@" >/dev/null 2>&1
  echo $?
}

# The n-th callsign of the loop: K, a digit, three letters.
call_of() {
  local n=$1 letters=ABCDEFGHIJKLMNOPQRSTUVWXYZ
  local l=$((n % 17576))
  printf 'K%d%s%s%s' $(((n / 17576) % 10)) "${letters:$((l / 676)):1}" "${letters:$(((l / 26) % 26)):1}" "${letters:$((l % 26)):1}"
}

# Keys that add contacts FIRST..LAST through Edit QSOs, Add, one Ctrl-W save each.
add_keys() {
  local keys="E" i
  for ((i = $1; i <= $2; i++)); do keys+="A$(call_of "$i"){Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{CtrlW}"; done
  printf '%s' "${keys}XX"
}

# The checker: one Python process for the whole loop, so a loaded machine does not pay for a
# start of Python at every kill. A line "LEAST TYPED" is answered with the number of contacts
# on disk, or "FAIL reason".
cat > checker.py <<'EOF'
import sys
def call_of(n):
    L = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    l = n % 17576
    return "K%d%s%s%s" % ((n // 17576) % 10, L[l // 676], L[(l // 26) % 26], L[l % 26])
def check(least, typed):
    data = open("KILQSO.DBF", "rb").read()
    count = int.from_bytes(data[4:8], "little")
    hlen = int.from_bytes(data[8:10], "little")
    rlen = int.from_bytes(data[10:12], "little")
    fields, pos, off = {}, 32, 1
    while data[pos] != 0x0D:
        name = data[pos:pos + 11].split(b"\0")[0].decode().upper()
        fields[name] = (off, data[pos + 16])
        off += data[pos + 16]
        pos += 32
    available = (len(data) - hlen) // rlen
    if count > available:
        return "FAIL the record count is beyond the file"
    # a whole record beyond the count is an append whose count was not yet written: taken in
    while count < available and data[hlen + count * rlen] in (0x20, 0x2A):
        count += 1
    def field(rec, name):
        o, w = fields[name]
        return rec[o:o + w].decode("latin-1")
    calls = []
    for r in range(count):
        rec = data[hlen + r * rlen: hlen + (r + 1) * rlen]
        call, date, time, mode = field(rec, "CALL").strip(), field(rec, "DATE"), field(rec, "TIME"), field(rec, "MODE").strip()
        if not call or not (date.isdigit() and len(date) == 8) or not time.isdigit() or not mode:
            return "FAIL record %d is blank or partial: %r" % (r + 1, rec[:40])
        calls.append(call)
    if len(set(calls)) != len(calls):
        return "FAIL a contact is there twice"
    if calls != [call_of(i) for i in range(1, len(calls) + 1)]:
        return "FAIL the contacts are not the ones typed, in order"
    if len(calls) < least:
        return "FAIL %d saved contacts lost" % (least - len(calls))
    if len(calls) > typed:
        return "FAIL more contacts than were typed"
    return str(len(calls))
for line in sys.stdin:
    least, typed = map(int, line.split())
    try:
        print(check(least, typed), flush=True)
    except Exception as e:
        print("FAIL the table cannot be read: %s" % e, flush=True)
EOF
coproc CHECKER { python3 -u checker.py; }

# check LEAST TYPED: the contacts on disk; prints how many, or "FAIL reason".
check() {
  local answer
  echo "$1 $2" >&"${CHECKER[1]}"
  read -r answer <&"${CHECKER[0]}"
  echo "$answer"
}

echo "kill loop: $kills kills, seed $seed, in $work"
[ "$(run "$leave_setup" INSTALL C:)" = 0 ] || { echo "the first installation failed" >&2; exit 1; }

# How long each kind of run takes unkilled: the kills fall anywhere inside it.
typed=0
timed() { local start end; start=$(date +%s%N); "$@" >/dev/null; end=$(date +%s%N); echo $(((end - start) / 1000000)); }
add_ms=$(timed run "$(add_keys 1 5)"); typed=5
pack_ms=$(timed run "ERXX")
install_ms=$(timed run "{Enter}$leave_setup" INSTALL C:)
saved=$(check 5 5)
[ "$saved" = 5 ] || { echo "set-up runs went wrong: $saved" >&2; exit 1; }
echo "unkilled runs: add 5 contacts ${add_ms} ms, pack ${pack_ms} ms, install over the station ${install_ms} ms"

killed=0 finished=0 lost=0 partial=0 refused=0 reinstall=0 iterations=0
declare -A by_kind=()
while [ "$killed" -lt "$kills" ]; do
  iterations=$((iterations + 1))
  choice=$((RANDOM % 100))
  if [ $choice -lt 70 ]; then
    kind=add; ms=$add_ms; first=$((typed + 1)); typed=$((typed + 5)); keys="$(add_keys "$first" "$typed")"; args=()
  elif [ $choice -lt 85 ]; then
    kind=pack; ms=$pack_ms; keys="ERXX"; args=()
  else
    kind=install; ms=$install_ms; keys="{Enter}$leave_setup"; args=(INSTALL C:)
  fi
  delay_ms=$((1 + (RANDOM * 32768 + RANDOM) % (ms + 1)))  # timeout 0 would never kill
  status=$(run_killed "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))" "$keys" "${args[@]}")
  if [ "$status" = 137 ]; then
    killed=$((killed + 1)); by_kind[$kind]=$((${by_kind[$kind]:-0} + 1))
  else
    finished=$((finished + 1))
  fi
  result=$(check "$saved" "$typed")
  case "$result" in
    FAIL*)
      echo "after a $kind killed at ${delay_ms} ms: $result"
      case "$result" in *lost*) lost=$((lost + 1)) ;; *) partial=$((partial + 1)) ;; esac
      cp KILQSO.DBF "$root/kill-loop-failure-$iterations.DBF" 2>/dev/null
      ;;
    *) saved=$result ;;
  esac
  # The operator starts again: an installation cut short is run again first.
  if [ "$kind" = install ] && [ "$status" != 0 ]; then
    st=$(TALVO_SCREEN=refused.txt run "{Enter}$leave_setup" INSTALL C:)
    if [ "$st" != 0 ]; then
      reinstall=$((reinstall + 1))
      echo "INSTALL after a killed installation ended with $st; its screen:"
      grep -v '^ *$' refused.txt | sed 's/^/    /' | head -12
    fi
    rm -f refused.txt
  fi
  st=$(TALVO_SCREEN=refused.txt run "X")
  if [ "$st" != 0 ]; then
    refused=$((refused + 1))
    echo "the station did not open after a killed $kind (status $st); its screen:"
    grep -v '^ *$' refused.txt | sed 's/^/    /' | head -12
  fi
  rm -f refused.txt
  # Contacts the killed run was typing but did not save are typed again under new calls.
  typed=$saved
  if [ $((killed % 100)) = 0 ] && [ "$status" = 137 ]; then echo "  $killed kills, $saved contacts"; fi
done

echo "figures: $killed kills (add ${by_kind[add]:-0}, pack ${by_kind[pack]:-0}, install ${by_kind[install]:-0}), $finished runs ended before their kill"
echo "         $saved contacts on file; contacts lost: $lost; blank, partial or doubled: $partial; station not opening: $refused"
echo "         INSTALL run again after a killed installation and not completing: $reinstall"
[ $lost = 0 ] && [ $partial = 0 ] && [ $refused = 0 ] && [ $reinstall = 0 ]
