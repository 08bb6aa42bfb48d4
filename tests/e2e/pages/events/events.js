// Helpers of the event test pages: page listeners through the bridge, as the hosted
// application's own library registers them.
const bridge = window.__TESVINE_INTERNALS__;

async function listen(event, target, handler) {
  const callback = bridge.transformCallback(handler);
  return bridge.invoke('plugin:event|listen', { event, target, handler: callback });
}

function unlisten(event, eventId) {
  window.__TESVINE_EVENT_PLUGIN_INTERNALS__.unregisterListener(event, eventId);
  return bridge.invoke('plugin:event|unlisten', { event, eventId });
}

const mainWindow = { kind: 'Window', label: 'main' };
