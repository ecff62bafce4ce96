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

// How long a store may take before it counts as failed: a browser whose
// storage never answers (none has been seen to take more than a moment)
// must not hold the program in its save for good.
var balanzoStoreLimitMs = 10000;

// The file whose bytes the program last synced (its path and bytes), which
// the directory's sync after a rename puts in place under its own name.
var balanzoLastSynced = null;

// The name a saved file goes by: its own, or for a temporary file of a save
// (".NAME.balanzo-save-XXXXXX", settings/temporary_file.cpp) the name it
// replaces.
function balanzoTargetName(path) {
  var name = path.replace(/^.*\//, '');
  var temporary = /^\.(.+)\.balanzo-save-[^/]*$/.exec(name);
  return temporary ? temporary[1] : name;
}

// The file open as `fd`, as its path and bytes; null where it cannot be read.
function balanzoOpenFile(fd) {
  try {
    var path = FS.getStream(fd).path;
    return { path: path, bytes: FS.readFile(path) };
  } catch (e) {
    return null;
  }
}

// The transactions of the store's database, each watched for an abort:
// IndexedDB aborts a transaction that is over the site's quota, which the
// file system's sync never reports (its callback is never called).
var balanzoAbortWatchers = [];

function balanzoWatchAborts() {
  var db = IDBFS.dbs && IDBFS.dbs[balanzoStorageDirectory];
  if (!db || db.balanzoWatched) return;
  db.balanzoWatched = true;
  var open = db.transaction.bind(db);
  db.transaction = function () {
    var transaction = open.apply(null, arguments);
    transaction.addEventListener('abort', function () {
      var watchers = balanzoAbortWatchers;
      balanzoAbortWatchers = [];
      watchers.forEach(function (watcher) { watcher(transaction.error); });
    });
    return transaction;
  };
}

// Stores the directory's state in IndexedDB: 0 once it is there, else EIO
// (storage refused, over its quota, or no answer within
// balanzoStoreLimitMs). `fd` is the file just written whose sync this is,
// or -1 for the directory's sync after a rename (null: an import's store,
// which the page reports itself); when the store fails, the page is given
// the bytes that were not stored (balanzoNotStored) so that it can offer
// them.
function balanzoStoreFiles(fd) {
  var file = null;
  if (typeof fd === 'number' && fd >= 0) {
    file = balanzoOpenFile(fd);
    balanzoLastSynced = file;
  } else if (fd === -1) {
    file = balanzoLastSynced;
  }
  return new Promise(function (resolve) {
    var settled = false;
    var timer = null;
    var finish = function (error) {
      if (settled) return;
      settled = true;
      if (timer !== null) clearTimeout(timer);
      var index = balanzoAbortWatchers.indexOf(finish);
      if (index >= 0) balanzoAbortWatchers.splice(index, 1);
      if (error) {
        err('balanzo: the file could not be stored: ' + error);
        if (file && Module['balanzoNotStored']) Module['balanzoNotStored'](balanzoTargetName(file.path), file.bytes);
        resolve(balanzoEIO);
        return;
      }
      if (Module['balanzoStored']) Module['balanzoStored']();
      resolve(0);
    };
    if (!balanzoStorageKept) {
      finish('no IndexedDB');
      return;
    }
    timer = setTimeout(function () { finish('no answer from IndexedDB'); }, balanzoStoreLimitMs);
    balanzoWatchAborts();
    balanzoAbortWatchers.push(finish);
    try {
      FS.syncfs(false, function (error) { finish(error || null); });
    } catch (e) {
      finish(e);
    }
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
  return (await balanzoStoreFiles(null)) === 0 ? '' : 'Path/File access error';
};
