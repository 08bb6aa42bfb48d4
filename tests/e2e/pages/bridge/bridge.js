// Helpers of the bridge test pages.
const bridge = window.__TESVINE_INTERNALS__;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// What a promise came to: {ok, value} with a rejection's value as it is.
async function settle(promise) {
  try {
    return { ok: true, value: await promise };
  } catch (error) {
    return { ok: false, value: error instanceof Error ? String(error) : error };
  }
}

// 'pending' when `promise` has not settled after `ms` milliseconds.
function pendingAfter(promise, ms) {
  return Promise.race([
    promise.then(
      (value) => ({ settled: 'answered', value }),
      (error) => ({ settled: 'failed', value: String(error) })
    ),
    sleep(ms).then(() => ({ settled: 'pending' })),
  ]);
}

// A listener of `event` for `target`, registered as the page's own bridge library does it.
function listen(event, target, handler) {
  const callback = bridge.transformCallback(handler);
  return bridge.invoke('plugin:event|listen', { event, target, handler: callback });
}

// Whether a message holds `size` bytes counting up (byte i is i % 251), as the test group's
// channels send them.
function counting(size) {
  return (message) => message instanceof ArrayBuffer && message.byteLength === size &&
    new Uint8Array(message).every((value, i) => value === i % 251);
}

// A channel object as the page's own bridge library makes them.
function channel(onMessage) {
  const id = bridge.transformCallback(onMessage, false);
  return { __TESVINE_TO_IPC_KEY__: () => `__CHANNEL__:${id}` };
}

// A call posted by hand to the message endpoint, answered through two page callbacks.
function postByHand(key, cmd, payload, options) {
  return new Promise((resolve, reject) => {
    const callback = bridge.transformCallback(resolve, true);
    const error = bridge.transformCallback(reject, true);
    window.ipc.postMessage(
      JSON.stringify({ cmd, callback, error, payload, options, __TESVINE_INVOKE_KEY__: key })
    );
  });
}

// A call fetched by hand from the call endpoint with the given invoke key.
function fetchByHand(key, cmd, payload) {
  return fetch(bridge.convertFileSrc(cmd, 'ipc'), {
    method: 'POST',
    headers: {
      'Content-Type': 'application/json',
      'Tesvine-Callback': '1',
      'Tesvine-Error': '2',
      'Tesvine-Invoke-Key': key,
    },
    body: JSON.stringify(payload),
  }).then((response) => response.text());
}
