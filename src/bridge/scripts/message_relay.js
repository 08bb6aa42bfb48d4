// The message primitive `window.ipc` of a backend whose message handler exists only in the
// bridge's own script world. Posting hands the text to that world as an event at the
// document: it does not carry the invoke key (the bridge world adds it), so a page that
// listens for the event, or replaces what this script captured, learns nothing it did not
// write itself.
;(function () {
  'use strict'

  const relayEvent = __RENDER_relay_event__

  const CustomEventType = CustomEvent
  const createObject = Object.create
  const toText = String
  const dispatchAtDocument = Function.prototype.call.bind(
    EventTarget.prototype.dispatchEvent,
    document
  )

  function postMessage(text) {
    const init = createObject(null)
    init.detail = toText(text)
    dispatchAtDocument(new CustomEventType(relayEvent, init))
  }

  Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage }) })
})()
