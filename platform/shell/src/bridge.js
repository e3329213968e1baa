(function () {
  if (window.__ZR_INTERNALS__) return;
  var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.zr_ipc;
  var nextCallback = 1;
  var callbacks = new Map();
  function transformCallback(fn, once) {
    var id = nextCallback++;
    callbacks.set(id, { fn: fn, once: !!once });
    return id;
  }
  function unregisterCallback(id) { callbacks.delete(id); }
  function runCallback(id, data) {
    var entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    try { entry.fn(data); } catch (e) { setTimeout(function () { throw e; }); }
  }
  function invoke(cmd, args) {
    if (!handler) return Promise.reject(new Error("the shell's bridge is not available"));
    var text;
    try { text = JSON.stringify({ cmd: cmd, args: args === undefined ? {} : args }); }
    catch (e) { return Promise.reject(e); }
    return handler.postMessage(text).then(function (answer) {
      var parsed = JSON.parse(answer);
      if (parsed.ok) return parsed.value;
      throw parsed.value;
    });
  }
  // Messages arrive numbered; each is handed on in order, then the channel ends.
  function Channel(onmessage) {
    var self = this;
    this.__next = 0;
    this.__pending = new Map();
    this.__end = -1;
    this.onmessage = onmessage || function () {};
    this.id = transformCallback(function (packet) {
      if (packet.end !== undefined) self.__end = packet.end;
      else self.__pending.set(packet.index, packet.message);
      while (self.__pending.has(self.__next)) {
        var message = self.__pending.get(self.__next);
        self.__pending.delete(self.__next);
        self.__next++;
        try { self.onmessage(message); } catch (e) { setTimeout(function () { throw e; }); }
      }
      if (self.__end >= 0 && self.__next >= self.__end) unregisterCallback(self.id);
    });
  }
  Channel.prototype.toJSON = function () { return "__CHANNEL__:" + this.id; };
  var listeners = new Map();
  function listen(event, handlerFn) {
    var id = transformCallback(handlerFn);
    return invoke("plugin:event|listen", { event: event, handler: id }).then(function (eventId) {
      listeners.set(eventId, id);
      return function () { return unlisten(event, eventId); };
    }, function (e) { unregisterCallback(id); throw e; });
  }
  function unlisten(event, eventId) {
    var id = listeners.get(eventId);
    listeners.delete(eventId);
    if (id !== undefined) unregisterCallback(id);
    return invoke("plugin:event|unlisten", { event: event, eventId: eventId });
  }
  function emit(event, payload) { return invoke("plugin:event|emit", { event: event, payload: payload === undefined ? null : payload }); }
  function emitTo(target, event, payload) { return invoke("plugin:event|emit_to", { target: target, event: event, payload: payload === undefined ? null : payload }); }
  function convertFileSrc(path, protocol) {
    return (protocol || "asset") + "://localhost/" + encodeURIComponent(path);
  }
  Object.defineProperty(window, "__ZR_INTERNALS__", {
    value: Object.freeze({
      invoke: invoke, transformCallback: transformCallback, unregisterCallback: unregisterCallback,
      runCallback: runCallback, Channel: Channel, listen: listen, unlisten: unlisten, emit: emit, emitTo: emitTo,
      convertFileSrc: convertFileSrc, metadata: __ZR_METADATA__
    }),
    configurable: false, enumerable: false, writable: false
  });
})();
