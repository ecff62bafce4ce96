#!/usr/bin/env bash
# The setup tools on the real terminal: balanzo --tools shows SETUP TOOLS on
# menu key 6; the tools take the car of the manual page's example (1160 lbs
# on the scales, 1200 to make), show its plan, put the sheet in the setups
# log and compare it; Escape comes back to the main screen as it was, and
# balanzo.ini is never written. The next run without --tools is the main
# screen as ever (key 6 does nothing), and with --tools again the targets
# and the car are as they were left. A second car weighed in kg takes the
# first car's values converted from lbs.
#
# Usage: setup_tools_e2e.sh /abs/path/to/build/balanzo
source "$(dirname "$0")/program_harness.sh"

sheet='-1,300,280,310,270,1160,49.1,50.9,50,50\r\n0,25.9,24.1,26.7,23.3,0,52.6\r\n'
dir="$(mktemp -d "$H_ROOT/dir.XXXXXX")"
printf -- "$sheet" >"$dir/balanzo.ini"
# The harness puts words before the program; this one gives it its option.
with_tools=(sh -c 'exec "$0" --tools')

tools_row="  (6)  SETUP TOOLS                             (U)  UNITS"
table=(  # rows 4 to 16 once the car is typed
  "  SETUP TOOLS       LF      RF      LR      RR   RF+LR   LF+RR   TOTAL  lbs"
  "  MEASURED       270.0   300.0   310.0   280.0   610.0   550.0  1160.0"
  "  TARGET         300.0   300.0   300.0   300.0   600.0   600.0  1200.0"
  "  CHANGE         +30.0     0.0   -10.0   +20.0   -10.0   +50.0   +40.0"
  "  SHARES %       FRONT   RIGHT   CROSS"
  "  MEASURED       49.14   50.00   52.59"
  "  TARGET         50.00   50.00   50.00"
  "  CHANGE         +0.86    0.00   -2.59"
  "  ON TARGET         NO     yes      NO"
  "  BALLAST     40.0 lbs, 25.0 in behind the front axle, on the centreline"
  "  front and right met there: fit the ballast, weigh again, then set the wedge"
  "  EST. WEDGE  15.0 lbs onto LF+RR (LF and RR gain it, RF and LR lose it)"
  "              1.50 turns of one bolt: in at LF or RR, or out at RF or LR")
menu=(  # rows 18 to 23
  "  (1)  MINIMUM TOTAL   1200 lbs           (5)  WHEELBASE       100 in"
  "  (2)  FRONT TARGET    50 %               (6)  TRACK WIDTH     60 in"
  "  (3)  RIGHT TARGET    50 %               (7)  WEIGHT PER TURN 10 lbs"
  "  (4)  CROSS TARGET    50 %               (8)  TOLERANCE       0.5 %"
  "  (L)  LOG THIS SHEET                     (9)  LENGTH UNIT     in"
  "  (V)  VIEW THE LOG, COMPARE             (ESC) BACK TO THE MAIN SCREEN")

# tool_value KEY PROMPT VALUE: a value typed at its prompt on row 17.
tool_value() {
  h_keys "$1"
  h_wait_row 17 "$2?"
  h_type "$3"
  h_wait_row 17 "$2? $3"
  h_keys Enter
}

h_start tools "$dir" "${with_tools[@]}"
h_wait_row 22 "${H_MENU[9]}"
h_expect_row 19 "$tools_row"
h_keys 6
h_wait_row 13 "  NO PLAN: The wheelbase must be more than 0"
tool_value 9 "  LENGTH UNIT (in, cm, mm, m; Enter: none)" in
tool_value 5 "  WHEELBASE (FRONT TO REAR AXLE), IN" 100
tool_value 6 "  TRACK WIDTH (WHEEL CENTRE TO CENTRE), IN" 60
tool_value 1 "  MINIMUM TOTAL WEIGHT, LBS (0: NONE)" 1200
tool_value 7 "  ONE CORNER'S CHANGE PER TURN OF ONE BOLT, LBS (0: NONE)" 10
h_wait_row 20 "${menu[2]}"
for i in "${!table[@]}"; do h_expect_row $((i + 4)) "${table[$i]}"; done
h_expect_row 17 ""
for i in "${!menu[@]}"; do h_expect_row $((i + 18)) "${menu[$i]}"; done

# The sheet into the log, then compared with it.
h_keys l
h_wait_row 17 "  NAME OF THIS SETUP?"
h_type "Heat 1"
h_keys Enter
h_wait_row 17 "  NOTE?"
h_type 'soft rear, "2" turns'
h_keys Enter
# The ride heights in the car's length unit, and the tyre pressures with
# theirs; the plan shown goes with them.
h_wait_row 17 "  RIDE HEIGHTS LF RF LR RR, IN (ENTER: NONE)?"
h_type "3.5 3.5 4 4"
h_keys Enter
h_wait_row 17 "  TYRE PRESSURES LF RF LR RR, PSI/BAR/KPA (ENTER: NONE)?"
h_type "26 26 24.5 24.5 psi"
h_keys Enter
h_wait_row 17 "  The sheet is in balanzo-setups.csv as snapshot 1"
log="$dir/balanzo-setups.csv"
header='name,date,note,units,LF,RF,LR,RR,total,front,right,cross,entry,LF spread,RF spread,LR spread,RR spread,'
header+='car,length unit,pressure unit,minimum total,front target,right target,cross target,ballast,ballast x,'
header+='ballast y,moved,moved from x,moved from y,moved to x,moved to y,wedge onto RF+LR,turns onto RF+LR,'
header+='LF height,RF height,LR height,RR height,LF pressure,RF pressure,LR pressure,RR pressure'
if head -1 "$log" | cmp -s - <(printf '\xef\xbb\xbf%s\r\n' "$header") &&
  tail -n +2 "$log" | grep -Eq $'^Heat 1,[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2},"soft rear, ""2"" turns",lbs,270,300,310,280,1160,49.14,50,52.59,,,,,,,in,psi,1200,50,50,50,40,25,0,,,,,,-15,-1.5,3.5,3.5,4,4,26,26,24.5,24.5\r$' &&
  [ "$(wc -l <"$log")" = 2 ]; then
  h_pass "the log holds its header and the snapshot"
else
  h_fail "the log is not as expected:"; od -c "$log"
fi
h_keys v
h_wait_row 22 "  SNAPSHOT TO COMPARE WITH THE SHEET (0: BACK)?"
h_expect_row 4 "  SETUPS LOG balanzo-setups.csv: 1 snapshot"
h_type 1
h_keys Enter
h_wait_row 22 "  WITH SNAPSHOT (0 OR ENTER: THE SHEET)?"
h_keys Enter
h_wait_row 23 "                      Press any key to continue"
h_expect_row 4 "  SNAPSHOT 1: Heat 1, $(cut -d, -f2 <<<"$(tail -1 "$log")")"
h_expect_row 8 "  RF                 300.0       300.0         0.0"
h_expect_row 6 "  lbs            THE SHEET  SNAPSHOT 1  DIFFERENCE"
h_expect_row 14 "  CROSS %            52.59       52.59        0.00"
# N: the plans side by side (the sheet's is the tools' own), then the
# corners.
h_keys n
h_wait_row 21 "  N: next page: ride heights and tyre pressures"
h_expect_row 6 "  lbs, in        THE SHEET  SNAPSHOT 1  DIFFERENCE"
h_expect_row 11 "  BALLAST             40.0        40.0         0.0"
h_expect_row 15 "  TURNS RF+LR        -1.50       -1.50        0.00"
h_keys n
h_wait_row 21 "  N: next page: the weights"
h_expect_row 5 "  RIDE HEIGHTS IN in, TYRE PRESSURES IN psi"
h_expect_row 14 "  PRESSURE RR                    24.50"
h_keys x
h_wait_row 23 "${menu[5]}"
h_expect_row 4 "${table[0]}"

# The setup sheet to print, beside balanzo.ini.
h_keys s
h_wait_row 17 "  NOTE FOR THE SHEET?"
h_type "new springs"
h_keys Enter
h_wait_row 17 "  The setup sheet is in balanzo-sheet.txt"
if grep -q "new springs" "$dir/balanzo-sheet.txt" && grep -q "40.0 lbs" "$dir/balanzo-sheet.txt"; then
  h_pass "the setup sheet is written with its note"
else
  h_fail "the setup sheet is not as expected:"; cat "$dir/balanzo-sheet.txt"
fi

# The snapshot deleted from the comparison, once confirmed: the header stays.
h_keys v
h_wait_row 22 "  SNAPSHOT TO COMPARE WITH THE SHEET (0: BACK)?"
h_type 1
h_keys Enter
h_wait_row 22 "  WITH SNAPSHOT (0 OR ENTER: THE SHEET)?"
h_keys Enter
h_wait_row 20 "  D: delete snapshot 1 from the log"
h_keys d
h_wait_row 22 "  DELETE SNAPSHOT 1 FROM THE LOG (Y: YES)?"
h_keys y
h_wait_row 17 "  Snapshot 1 deleted from balanzo-setups.csv; later numbers one less"
if [ "$(wc -l <"$log")" = 1 ] && head -1 "$log" | grep -q '^.*name,date,note'; then
  h_pass "the deleted snapshot's row is gone, the header kept"
else
  h_fail "the log after the delete:"; od -c "$log"
fi

# Back to the main screen as it was.
h_keys Escape
h_wait_row 4 "${H_POUNDS_TABLE[0]}"
h_expect_row 5 "  23.3% - 270 lbs              49.1% - 570 lbs               300 lbs - 25.9%"
h_expect_row 19 "$tools_row"
h_expect_row 22 "${H_MENU[9]}"
h_expect_row 11 ""
h_keys Escape
h_expect_exit 0
h_file_is "$dir/balanzo.ini" "$sheet"
h_expect_dir "$dir" "balanzo-setups.csv balanzo-sheet.txt balanzo-tools.ini balanzo.ini"
tools_file="$(cat "$dir/balanzo-tools.ini")"

# Without --tools: the main screen as ever, and key 6 selects nothing.
h_start plain "$dir"
h_wait_row 22 "${H_MENU[9]}"
h_keys 6
h_keys a
h_wait_row 23 "                      Press any key to continue"
h_keys x
h_wait_row 22 "${H_MENU[9]}"
h_expect_main_screen
h_keys Escape
h_expect_exit 0
[ "$(cat "$dir/balanzo-tools.ini")" = "$tools_file" ] || h_fail "the tools' file changed without the tools"

# With --tools again: the targets and the car as they were left.
h_start again "$dir" "${with_tools[@]}"
h_wait_row 22 "${H_MENU[9]}"
h_keys 6
h_wait_row 23 "${menu[5]}"
for i in "${!menu[@]}"; do h_expect_row $((i + 18)) "${menu[$i]}"; done
h_expect_row 13 "${table[9]}"
h_keys Escape
h_wait_row 19 "$tools_row"
h_keys Escape
h_expect_exit 0
h_file_is "$dir/balanzo.ini" "$sheet"

# A second car weighed in kg, with the first car's tools file: the minimum
# and the weight per turn, typed in lbs, converted and said so; a weight
# per turn too small to use refused at its prompt, and the program goes on.
kg_sheet='1,130,125,140,120,515,48.5,49.5,50,50\r\n0,25,25,25,25,0,50\r\n'
kart="$(mktemp -d "$H_ROOT/dir.XXXXXX")"
printf -- "$kg_sheet" >"$kart/balanzo.ini"
cp "$dir/balanzo-tools.ini" "$kart/"
h_start kart "$kart" "${with_tools[@]}"
h_wait_row 22 "${H_MENU[9]}"
h_keys 6
h_wait_row 17 "  In kg: minimum total 1200 lbs = 544.31, weight per turn 10 lbs = 4.54"
h_expect_row 4 "  SETUP TOOLS       LF      RF      LR      RR   RF+LR   LF+RR   TOTAL  kg"
h_expect_row 13 "  BALLAST     29.3 kg, 24.4 in behind the front axle, 5.1 in right of centre"
tool_value 7 "  ONE CORNER'S CHANGE PER TURN OF ONE BOLT, KG (0: NONE)" 71e-40
h_wait_row 17 "  WEIGHT PER TURN must be from 0.001 to 1000000 (0: none): 7.1E-39 not taken"
h_expect_row 20 "${menu[2]}"
# A name typed with a letter beyond ASCII goes to the log in UTF-8.
h_keys l
h_wait_row 17 "  NAME OF THIS SETUP?"
h_type "Nürburgring"
h_keys Enter
h_wait_row 17 "  NOTE?"
h_keys Enter
h_wait_row 17 "  RIDE HEIGHTS LF RF LR RR, IN (ENTER: NONE)?"
h_keys Enter
h_wait_row 17 "  TYRE PRESSURES LF RF LR RR, PSI/BAR/KPA (ENTER: NONE)?"
h_keys Enter
h_wait_row 17 "  The sheet is in balanzo-setups.csv as snapshot 1"
if grep -q $'^Nürburgring,' "$kart/balanzo-setups.csv" && head -c 3 "$kart/balanzo-setups.csv" | cmp -s - <(printf '\xef\xbb\xbf'); then
  h_pass "the log is UTF-8 with its byte-order mark"
else
  h_fail "the log is not UTF-8:"; od -c "$kart/balanzo-setups.csv" | head
fi
h_keys v
h_wait_row 22 "  SNAPSHOT TO COMPARE WITH THE SHEET (0: BACK)?"
h_expect_row 6 "     1  $(cut -d, -f2 <<<"$(tail -1 "$kart/balanzo-setups.csv")")  Nürburgring"
h_keys Enter
h_wait_row 23 "${menu[5]}"
# Two cars in one file, in two units: the first car named, a kart added
# with a minimum in kg, and each planned by name from the command line.
h_keys c
h_wait_row 17 "  CAR NAME (A NEW NAME ADDS ONE)?"
h_type "Late model"
h_keys Enter
h_wait_row 3 "  (C)  CAR: Late model                         (S)  SHEET TO A FILE"
h_keys c
h_wait_row 17 "  CAR NAME (A NEW NAME ADDS ONE)?"
h_type "Kart"
h_keys Enter
h_wait_row 3 "  (C)  CAR: Kart  (2 cars)                     (S)  SHEET TO A FILE"
tool_value 1 "  MINIMUM TOTAL WEIGHT, KG (0: NONE)" 530
h_wait_row 18 "  (1)  MINIMUM TOTAL   530 kg             (5)  WHEELBASE       100 in"
# 530 - 515 = 15 kg, all of it wanted on the front (265 - 250) and 10 of it
# on the right (265 - 255): on the front axle, 60 (10/15 - 1/2) = 10 in right.
h_expect_row 13 "  BALLAST     15.0 kg, on the front axle, 10.0 in right of centre"
h_keys Escape
h_wait_row 19 "$tools_row"
h_keys Escape
h_expect_exit 0
h_file_is "$kart/balanzo.ini" "$kg_sheet"
if grep -q $'^car=Late model\r$' "$kart/balanzo-tools.ini" && grep -q $'^minimum total=1200 lbs\r$' "$kart/balanzo-tools.ini" &&
  grep -q $'^minimum total=530 kg\r$' "$kart/balanzo-tools.ini" && grep -q $'^chosen car=Kart\r$' "$kart/balanzo-tools.ini"; then
  h_pass "both cars are in the tools' file with their units"
else
  h_fail "the tools' file lacks a car:"; cat "$kart/balanzo-tools.ini"
fi
plan_of() { (cd "$kart" && "$H_PROGRAM" plan --car "$1"); }
case "$(plan_of "Late model")" in
  *'"units":"kg"'*'"target":{"LF":136.08,'*) h_pass "the late model planned on the kg sheet, its 1200 lbs as 544.31 kg" ;;
  *) h_fail "plan --car 'Late model': $(plan_of "Late model")" ;;
esac
case "$(plan_of Kart)" in
  *'"ballast":{"mass":15,"x":0,"y":10,'*'"turns":-1.65}'*) h_pass "the kart planned from its own values" ;;
  *) h_fail "plan --car Kart: $(plan_of Kart)" ;;
esac
h_done
