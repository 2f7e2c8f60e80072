// The script half of the plug-in bridge. A page calls
//   hybrid.exec(webName, action, args, onSuccess, onError)
// The call is queued and the container is nudged through a navigation to
// the reserved address "hybridbridge://queue" (an iframe's src), which the
// container never loads: it takes the queue (hybrid.takeQueue()), runs each
// action natively and answers with hybrid.answer(id, status, message).
// Status 1 runs onSuccess(message), 9 runs onError(message).
(function (global) {
  'use strict';
  if (global.hybrid) return;
  var queue = [];
  var callbacks = {};
  var nextId = 1;
  var frame = null;
  // Web name -> its callback ids' prefix; no prototype, so that any name
  // ("hasOwnProperty", "__proto__") is a plain key.
  var idPrefixes = Object.create(null);

  function nudge() {
    if (!frame) {
      frame = document.getElementById('hybrid-bridge-frame');
    }
    if (frame) {
      frame.src = 'hybridbridge://queue';
    } else {
      location.href = 'hybridbridge://queue';
    }
  }

  function decodeBytes(base64) {
    var bytes = Duktape.dec('base64', base64);
    var out = new ArrayBuffer(bytes.length);
    var view = new Uint8Array(out);
    for (var i = 0; i < bytes.length; i++) view[i] = bytes[i];
    return out;
  }

  global.hybrid = {
    exec: function (webName, action, args, onSuccess, onError) {
      var name = String(webName);
      // Ids hold letters, digits and "_" only: the container answers no other.
      var prefix = name in idPrefixes ? idPrefixes[name]
          : (idPrefixes[name] = name.replace(/[^A-Za-z0-9_]/g, '_'));
      var id = prefix + nextId++;
      callbacks[id] = { ok: onSuccess, err: onError };
      queue.push([id, name, String(action), args || []]);
      if (queue.length === 1) nudge();
      return id;
    },
    // The queued calls as JSON, and an empty queue.
    takeQueue: function () {
      var text = JSON.stringify(queue);
      queue = [];
      return text;
    },
    answer: function (id, status, message, keep, kind) {
      var cb = callbacks[id];
      if (!cb) return false;
      if (!keep) delete callbacks[id];
      if (kind === 'bytes') message = decodeBytes(message);
      var fn = status === 1 ? cb.ok : cb.err;
      if (typeof fn === 'function') fn(message);
      return true;
    },
    pending: function () {
      var n = 0;
      for (var k in callbacks) if (callbacks.hasOwnProperty(k)) n++;
      return n;
    }
  };
})(this);
