// Lets the page drop the callback of a listener it registered. The host's entry goes with
// the event group's "unlisten" command, which the page sends itself.
;(function () {
  'use strict'

  function unregisterListener(event, eventId) {
    const registry = window.__internal_unstable_listeners_object_id__
    const listeners = registry ? registry[event] : undefined
    if (!listeners) return
    const record = listeners[eventId]
    if (record) window.__TESVINE_INTERNALS__.unregisterCallback(record.handlerId)
  }

  Object.defineProperty(window, '__TESVINE_EVENT_PLUGIN_INTERNALS__', {
    value: Object.freeze({ unregisterListener })
  })
})()
