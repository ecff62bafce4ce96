/*
 * Runs saving, importing and exporting of the settings in the browser build against a scripted
 * store, so a test can choose the storage result and see what was stored. stand_in_storage has to
 * come first in a test: it replaces balanzoStoreFiles and empties the log that store_count and
 * lastStore read. Saves go through saveSettings and the fixture's WebFileOps, imports and exports
 * through functions of the JavaScript module, and both paths meet in the one settings file.
 */
#include "settings/web/web_file_ops.h"

#include <emscripten.h>
#include <gtest/gtest.h>

#include <string>

#include "core/program_errors.h"
#include "settings/settings_file.h"
#include "settings/settings_text.h"
#include "sheet/weight_sheet.h"

namespace balanzo {
namespace {

// IndexedDB as a test plays it: each store is noted with the names in the
// settings directory at that moment, and answers `error` after a pause.
// clang-format off
EM_JS(void, stand_in_storage, (int error), {
  Module.stores = [];
  balanzoStoreFiles = function () {
    Module.stores.push(FS.readdir(balanzoStorageDirectory).filter(function (name) {
      return name !== "." && name !== "..";
    }).sort().join(" "));
    // The pause exposes a caller that does not wait: the error arrives 5 ms later, so a save that
    // returned at once could not report it.
    return new Promise(function (resolve) { setTimeout(function () { resolve(error); }, 5); });
  };
});
EM_JS(int, store_count, (), { return Module.stores.length; });
EM_JS(void, last_store, (char* out, int capacity), {
  stringToUTF8(Module.stores.length ? Module.stores[Module.stores.length - 1] : "", out, capacity);
});
EM_JS(void, remove_settings_file, (), {
  try { FS.unlink(balanzoSettingsPath); } catch (e) {}
});
// Awaiting the promise suspends the C++ caller until the import has settled, so the message copied
// out is the final one; it is empty on success.
EM_ASYNC_JS(void, import_settings, (const char* text, char* out, int capacity), {
  var message = await Module['balanzoImportSettings'](new TextEncoder().encode(UTF8ToString(text)));
  stringToUTF8(message, out, capacity);
});
EM_JS(void, export_settings, (char* out, int capacity), {
  var bytes = Module['balanzoExportSettings']();
  stringToUTF8(bytes === null ? "(none)" : new TextDecoder().decode(bytes), out, capacity);
});
// clang-format on

std::string lastStore() {
  char names[256];
  last_store(names, sizeof names);
  return names;
}

std::string imported(const std::string& text) {
  char message[256];
  import_settings(text.c_str(), message, sizeof message);
  return message;
}

std::string exported() {
  char text[256];
  export_settings(text, sizeof text);
  return text;
}

WeightSheet exampleSheet() {
  WeightSheet sheet;
  sheet.units = 1;
  sheet.rightFront = 512.5f;
  sheet.crossPercent = 50.5f;
  return sheet;
}

class WebFileOpsTest : public ::testing::Test {
 protected:
  // The tests share one file system, so a file left by an earlier test would make exported() give
  // something other than (none).
  void SetUp() override { remove_settings_file(); }
  WebFileOps ops;
  SettingsFile file{ops};
};

TEST_F(WebFileOpsTest, SaveIsDoneOnlyOnceTheRenamedFileIsStored) {
  stand_in_storage(0);
  saveSettings(exampleSheet(), file);
  // The file's sync, then the directory's after the rename: the last store
  // sees the new file under its name and nothing else.
  EXPECT_EQ(store_count(), 2);
  EXPECT_EQ(lastStore(), "balanzo.ini");
  EXPECT_EQ(exported(), settingsText(exampleSheet()));
  WeightSheet read;
  readSettingsFile(read, file);
  EXPECT_EQ(read, exampleSheet());
}

TEST_F(WebFileOpsTest, SaveThatTheStorageRefusesFails) {
  stand_in_storage(29);  // EIO
  try {
    saveSettings(exampleSheet(), file);
    FAIL() << "the save was reported done";
  } catch (const FatalError& failure) {
    EXPECT_STREQ(failure.what(), "Path/File access error");
  }
}

TEST_F(WebFileOpsTest, ImportTakesOnlyWhatTheLoaderReads) {
  stand_in_storage(0);
  EXPECT_EQ(exported(), "(none)");
  EXPECT_EQ(imported("1,2,3"), "Input past end of file");
  // 1E+39 lies above the largest float, about 3.4E+38, while the count and form of the values are
  // right, so only the range can be refused.
  EXPECT_EQ(imported("1,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,1E+39,0\r\n"), "Overflow");
  EXPECT_EQ(imported("1.5%,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n"), "Type mismatch");
  // The text is checked before anything is stored: three refused imports leave the count at 0, and
  // no file appears.
  EXPECT_EQ(store_count(), 0);
  EXPECT_EQ(exported(), "(none)");

  // Accepted: stored as picked, byte for byte, in one step.
  const std::string picked = "1,512.5,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,50.5\r\n";
  EXPECT_EQ(imported(picked), "");
  EXPECT_EQ(store_count(), 1);
  EXPECT_EQ(lastStore(), "balanzo.ini");
  EXPECT_EQ(exported(), picked);
  WeightSheet read;
  readSettingsFile(read, file);
  // The 10 and 7 values fill the sheet in field order: units 1 first, right front 512.5 second,
  // cross share 50.5 last.
  EXPECT_EQ(read, exampleSheet());
}

TEST_F(WebFileOpsTest, ImportThatTheStorageRefusesSaysSo) {
  stand_in_storage(29);
  EXPECT_EQ(imported("1,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0\r\n"), "Path/File access error");
}

}  // namespace
}  // namespace balanzo
