// The content of the settings file: the 17 values of the weight sheet as two
// lines of comma-separated numbers, and the way they are read back.
#pragma once

#include <string>
#include <string_view>

#include "settings/status.h"
#include "sheet/weight_sheet.h"

namespace balanzo {

// Line 1: units and the nine values after it; line 2: the other seven. Each
// value in its number text form, single commas between them, CR LF after
// each line and nothing else ("1,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n").
std::string settingsText(const WeightSheet& sheet);

// Reads 17 fields from `data` (FieldReader) in sheet order, units as an
// int16 and the rest as float32, and stores each value as soon as it is read.
// Line ends are not sought and bytes after the 17th field are never looked
// at. Fails with "Input past end of file", "Overflow" or "Type mismatch";
// the fields read before the failure keep their new values.
Status readSettingsText(std::string_view data, WeightSheet& sheet);

class FieldReader;
// The same from a reader whose bytes may come in chunks (and whose refill's
// failure is given as it is).
Status readSettings(FieldReader& reader, WeightSheet& sheet);

}  // namespace balanzo
