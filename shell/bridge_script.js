// The page's view of the native side, window.__VEXAN__, injected at document start into the
// top frame of the page the program carries. Every call goes out as one JSON text through the
// "vexan" message handler, whose promise the native side settles later with [ok, jsonText];
// the native side reaches the page only by calling __VEXAN_DELIVER__ with a name and a JSON
// text as arguments, or __VEXAN_DELIVER_ALL__ with a JSON text of [name, JSON text] pairs
// (the broadcast events gathered since its last call), so no value is ever read as script.
(() => {
  "use strict";
  if (window !== window.top || location.protocol !== "vexan:" || window.__VEXAN__) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.vexan;
  if (!channel) return;

  const errorText = (error) =>
    typeof error === "string" ? error : (error && error.message) || String(error);

  const call = (op, fields) =>
    channel.postMessage(JSON.stringify(Object.assign({ op }, fields || {}))).then(
      (reply) => {
        const [ok, text] = JSON.parse(reply);
        const value = JSON.parse(text);
        if (!ok) throw value;
        return value;
      },
      (error) => {
        throw errorText(error);
      },
    );

  const makeRegistry = () => {
    const set = new Set();
    return {
      add(handler) {
        const entry = { handler };
        set.add(entry);
        return () => set.delete(entry);
      },
      each(fn) {
        for (const entry of [...set]) {
          try {
            fn(entry.handler);
          } catch (error) {
            console.error(error);
          }
        }
      },
      entries: () => [...set],
    };
  };

  const eventListeners = new Map();
  const resized = makeRegistry();
  const closeRequested = makeRegistry();
  const dragDrop = makeRegistry();
  let closing = false;

  // Runs the close-requested handlers; resolves true when none prevented the close.
  const runCloseRequested = async () => {
    let prevented = false;
    const event = {
      preventDefault() {
        prevented = true;
      },
    };
    const pending = [];
    for (const entry of closeRequested.entries()) {
      try {
        const result = entry.handler(event);
        if (result && typeof result.then === "function") {
          pending.push(result.then(undefined, (error) => console.error(error)));
        }
      } catch (error) {
        console.error(error);
      }
    }
    await Promise.all(pending);
    return !prevented;
  };

  const deliver = (name, payloadText) => {
    const payload = JSON.parse(payloadText);
    switch (name) {
      case "vexan://close-requested":
        // The native side destroys the window when this resolves true.
        if (closing) return false;
        closing = true;
        return runCloseRequested().finally(() => {
          closing = false;
        });
      case "vexan://resized":
        resized.each((handler) => handler());
        return true;
      case "vexan://drag-drop":
        dragDrop.each((handler) => handler(payload));
        return true;
      default: {
        const listeners = eventListeners.get(name);
        if (listeners) listeners.each((handler) => handler(payload));
        return true;
      }
    }
  };
  Object.defineProperty(window, "__VEXAN_DELIVER__", { value: deliver });

  // Each event of the batch in its order; one that cannot be read costs only itself.
  const deliverAll = (batchText) => {
    for (const [name, payloadText] of JSON.parse(batchText)) {
      try {
        deliver(String(name), String(payloadText));
      } catch (error) {
        console.error(error);
      }
    }
    return true;
  };
  Object.defineProperty(window, "__VEXAN_DELIVER_ALL__", { value: deliverAll });

  const api = {
    invoke(cmd, args) {
      return call("invoke", { cmd: String(cmd), args: args === undefined ? {} : args });
    },
    listen(event, handler) {
      const name = String(event);
      if (!eventListeners.has(name)) eventListeners.set(name, makeRegistry());
      return eventListeners.get(name).add(handler);
    },
    window: {
      isMaximized: () => call("window.isMaximized"),
      minimize: () => call("window.minimize"),
      toggleMaximize: () => call("window.toggleMaximize"),
      close: () => call("window.close"),
      destroy: () => call("window.destroy"),
      startDragging: () => call("window.startDragging"),
      startResizeDragging: (edge) => call("window.startResizeDragging", { edge: String(edge) }),
      onResized: (handler) => resized.add(handler),
      onCloseRequested: (handler) => closeRequested.add(handler),
    },
    webview: {
      onDragDropEvent: (handler) => dragDrop.add(handler),
    },
    dialog: {
      open: (options) => call("dialog.open", { options: options || {} }),
      message: (text, options) =>
        call("dialog.message", { text: String(text), options: options || {} }),
      confirm: (text, options) =>
        call("dialog.confirm", { text: String(text), options: options || {} }),
    },
    app: {
      getVersion: () => call("app.getVersion"),
      // True when the program loaded this page again after the previous one's web process
      // ended.
      wasRecovered: () => call("app.wasRecovered"),
    },
  };
  Object.freeze(api.window);
  Object.freeze(api.webview);
  Object.freeze(api.dialog);
  Object.freeze(api.app);
  Object.defineProperty(window, "__VEXAN__", { value: Object.freeze(api), enumerable: true });

  // The dialog plug-in's part: alert and confirm become the native message and confirm
  // dialogs; confirm answers with a promise of the choice.
  window.alert = (message) => {
    api.dialog.message(message === undefined ? "" : String(message)).catch(() => {});
  };
  window.confirm = (message) =>
    api.dialog.confirm(message === undefined ? "" : String(message)).catch(() => false);

  // Tells the native side when the page first drew, for the start-up measurement: the page
  // shows nothing before its font is in, so the mark waits for the fonts being loaded.
  const drawn = () =>
    requestAnimationFrame(() =>
      requestAnimationFrame(() => call("page.rendered").catch(() => {})),
    );
  const rendered = () => {
    const fonts = document.fonts;
    if (fonts && fonts.ready) fonts.ready.then(drawn, drawn);
    else drawn();
  };
  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", rendered, { once: true });
  } else {
    rendered();
  }
})();
