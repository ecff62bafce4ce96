#!/usr/bin/env bash
# A full-size car on the real terminal: corners 700, 690, 720 and 710 lb make
# the sums four digits wide, and every table row still stands on its own row
# within 80 columns; after W the shorter rows leave nothing of the longer
# ones behind.
#
# Usage: full_size_car_e2e.sh /abs/path/to/build/balanzo
source "$(dirname "$0")/program_harness.sh"

dir="$(mktemp -d "$H_ROOT/dir.XXXXXX")"
printf -- '-1,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n' >"$dir/balanzo.ini"

h_start car "$dir"
h_wait_row 22 "${H_MENU[9]}"
h_enter_value 1 "  RIGHT FRONT WEIGHT" 700
h_enter_value 2 "  RIGHT REAR WEIGHT" 690
h_enter_value 3 "  LEFT REAR WEIGHT" 720
h_enter_value 4 "  LEFT FRONT WEIGHT" 710
car=(
  "   LEFT FRONT                    FRONT END                     RIGHT FRONT"
  "  25.2% - 710 lbs              50.0% - %1410 lbs               700 lbs - 24.8%"
  "   LEFT SIDE               TOTAL WEIGHT = %2820 lbs              RIGHT SIDE"
  "  50.7% - %1430 lbs      CROSS WEIGHT = 50.4% - %1420 lbs      %1390 lbs - 49.3%"
  "   LEFT REAR                     REAR END                      RIGHT REAR"
  "  25.5% - 720 lbs              50.0% - %1410 lbs               690 lbs - 24.5%")
h_wait_row 9 "${car[5]}"
h_expect_main_screen car
h_expect_row 10 ""
h_expect_row 11 ""

h_keys w
cleared=(
  "${car[0]}"
  "   0.0% -   0 lbs              50.0% -   0 lbs                 0 lbs -  0.0%"
  "   LEFT SIDE               TOTAL WEIGHT = %2820 lbs              RIGHT SIDE"
  "  50.7% -   0 lbs      CROSS WEIGHT = 50.4% -   0 lbs          0 lbs - 49.3%"
  "${car[4]}"
  "   0.0% -   0 lbs              50.0% -   0 lbs                 0 lbs -  0.0%")
h_wait_row 5 "${cleared[1]}"
h_expect_main_screen cleared

h_keys Escape
h_expect_exit 0
h_done
