// Run by the window first, before anything reads the page's storage. WebKit
// writes localStorage to disk when it sees fit, so a value set just before
// the window closed may be lost there; the window keeps the page's storage
// itself and gives it back here (window.__BUKIRA_KEPT_STORAGE__, null when
// it keeps nothing yet). Then every change of the page's localStorage is
// told to the window as it is made, and the window takes the whole storage
// once more as it ends (window.__bukira_take_storage). Changes made through
// setItem, removeItem and clear are told; the page writes no other way.
(function () {
  var handlers = window.webkit && window.webkit.messageHandlers;
  var keeper = handlers && handlers.bukiraStorage;
  var kept = window.__BUKIRA_KEPT_STORAGE__;
  delete window.__BUKIRA_KEPT_STORAGE__;
  var storage;
  try {
    storage = window.localStorage;
  } catch (e) {
    return; // no storage: nothing to keep
  }
  if (!keeper || !storage) return;
  var proto = Object.getPrototypeOf(storage);
  var setItem = proto.setItem;
  var removeItem = proto.removeItem;
  var clear = proto.clear;

  // A key goes as JSON, a value as it is (the window reads a long one, the
  // sync queue, without parsing it): "set \"key\"\n<value>",
  // "remove \"key\"", "clear", "all {...}".
  function tell(change) {
    keeper.postMessage(change).catch(function () {});
  }

  function all() {
    var values = {};
    for (var i = 0; i < storage.length; i++) {
      var key = storage.key(i);
      values[key] = storage.getItem(key);
    }
    return values;
  }

  if (kept && typeof kept === 'object') {
    // What the window kept is what the page last stored.
    try {
      Object.keys(all()).forEach(function (key) {
        if (!Object.prototype.hasOwnProperty.call(kept, key)) removeItem.call(storage, key);
      });
      Object.keys(kept).forEach(function (key) {
        if (storage.getItem(key) !== kept[key]) setItem.call(storage, key, kept[key]);
      });
    } catch (e) {
      // A storage that refuses a value: the page starts with what it has.
    }
  } else {
    // Nothing kept yet (a fresh folder, or the first start of this version):
    // the page's storage as WebKit has it becomes what the window keeps.
    tell('all ' + JSON.stringify(all()));
  }

  proto.setItem = function (key, value) {
    setItem.call(this, key, value);
    if (this === storage) tell('set ' + JSON.stringify(String(key)) + '\n' + String(value));
  };
  proto.removeItem = function (key) {
    removeItem.call(this, key);
    if (this === storage) tell('remove ' + JSON.stringify(String(key)));
  };
  proto.clear = function () {
    clear.call(this);
    if (this === storage) tell('clear');
  };
  window.__bukira_take_storage = function () {
    return JSON.stringify(all());
  };
})();
