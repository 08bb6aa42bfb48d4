// Helpers of the pages that change documents under the bridge's feet.
const bridge = window.__TESVINE_INTERNALS__;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const appOrigin = `http://127.0.0.1:${location.port}`;
const remoteOrigin = `http://localhost:${location.port}`;

// A call posted as text through window.ipc, which the bridge world signs with the key.
function post(cmd, payload) {
  return new Promise((resolve, reject) => {
    const callback = bridge.transformCallback(resolve, true);
    const error = bridge.transformCallback(reject, true);
    window.ipc.postMessage(JSON.stringify({ cmd, callback, error, payload, options: {} }));
  });
}

function listenArguments(event, onEvent) {
  return { event, target: { kind: 'Window', label: 'main' }, handler: bridge.transformCallback(onEvent) };
}
