// The settings file's home in a web page (a --pre-js of the program): the
// directory /balanzo, the program's current directory, kept in the page's
// IndexedDB. It is loaded before main runs; the program's syncs store it
// (web_file_ops.cpp) and tell the page (balanzoStored); the page exports
// what is stored and imports the settings file through the functions below.

var balanzoStorageDirectory = '/balanzo';
var balanzoSettingsPath = balanzoStorageDirectory + '/balanzo.ini';
// errno values the program knows (emscripten's, as in <errno.h>).
var balanzoEIO = 29;

// Whether the directory is kept in IndexedDB; without it (a browser that
// refuses IndexedDB) the program still runs on its files in memory, and each
// save fails and says so.
var balanzoStorageKept = false;

Module['preRun'] = [].concat(Module['preRun'] || [], [function balanzoLoadStorage() {
  FS.mkdir(balanzoStorageDirectory);
  FS.chdir(balanzoStorageDirectory);
  if (typeof indexedDB === 'undefined') {
    err('balanzo: no IndexedDB here: the settings file cannot be saved');
    return;
  }
  FS.mount(IDBFS, {}, balanzoStorageDirectory);
  addRunDependency('balanzo-storage');
  FS.syncfs(true, function (error) {
    if (error) {
      err('balanzo: the stored settings could not be read: ' + error);
    } else {
      balanzoStorageKept = true;
    }
    removeRunDependency('balanzo-storage');
  });
}]);

// Stores the directory's state in IndexedDB: 0 once it is there, else EIO.
function balanzoStoreFiles() {
  return new Promise(function (resolve) {
    if (!balanzoStorageKept) {
      resolve(balanzoEIO);
      return;
    }
    FS.syncfs(false, function (error) {
      if (!error && Module['balanzoStored']) Module['balanzoStored']();
      resolve(error ? balanzoEIO : 0);
    });
  });
}

// A file of the directory as IndexedDB holds it now, which another tab may
// have saved after this one loaded: a promise of its bytes, or of null when
// none is stored (or nothing can be).
Module['balanzoStoredFile'] = function (name) {
  return new Promise(function (resolve, reject) {
    if (!balanzoStorageKept) {
      resolve(null);
      return;
    }
    IDBFS.getDB(balanzoStorageDirectory, function (error, db) {
      if (error) {
        reject(error);
        return;
      }
      var request;
      try {
        request = db.transaction([IDBFS.DB_STORE_NAME], 'readonly').objectStore(IDBFS.DB_STORE_NAME)
          .get(balanzoStorageDirectory + '/' + name);
      } catch (e) {
        reject(e);
        return;
      }
      request.onsuccess = function () {
        var entry = request.result;
        resolve(entry && entry.contents ? new Uint8Array(entry.contents) : null);
      };
      request.onerror = function () { reject(request.error); };
    });
  });
};

// balanzo.ini as this tab's program last read or wrote it, or null when
// there is none.
Module['balanzoExportSettings'] = function () {
  try {
    return FS.readFile(balanzoSettingsPath);
  } catch (e) {
    return null;
  }
};

// The loader's message for bytes that are not a settings file, '' for one.
function balanzoCheckSettings(bytes) {
  var capacity = 256;
  var data = _malloc(bytes.length + 1);
  var message = _malloc(capacity);
  try {
    HEAPU8.set(bytes, data);
    var length = _balanzo_check_settings(data, bytes.length, message, capacity);
    return length === 0 ? '' : UTF8ToString(message, length);
  } finally {
    _free(message);
    _free(data);
  }
}

// Checks the bytes with the program's loader and, when it takes them, makes
// them balanzo.ini in one step (a new file renamed over the old one) and
// stores that in IndexedDB. Resolves to '' then, else to the loader's
// message (nothing changed) or the program's message for a failed save.
Module['balanzoImportSettings'] = async function (bytes) {
  var message = balanzoCheckSettings(bytes);
  if (message) return message;
  var temporary = balanzoStorageDirectory + '/.balanzo.ini.import';
  try {
    FS.writeFile(temporary, bytes);
    FS.rename(temporary, balanzoSettingsPath);
  } catch (e) {
    try { FS.unlink(temporary); } catch (ignored) {}
    return 'Path/File access error';
  }
  return (await balanzoStoreFiles()) === 0 ? '' : 'Path/File access error';
};
