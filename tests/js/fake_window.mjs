// A document for the page scripts: a fresh script realm with just the browser pieces they
// use, each recording what the scripts do with it.
import vm from 'node:vm'

import { createDom } from './fake_dom.mjs'
import { directCall as directCallName, renderRelayScripts, renderScripts } from './render.mjs'

function fakeResponse({ status, contentType, body = '', failRead = false }) {
  const headers = new Map()
  if (status !== undefined) headers.set('tesvine-response', status)
  if (contentType !== undefined) headers.set('content-type', contentType)
  const read = (value) => (failRead ? Promise.reject(new Error('read failed')) : Promise.resolve(value))
  return {
    headers: { get: (name) => (headers.has(name.toLowerCase()) ? headers.get(name.toLowerCase()) : null) },
    json: () => (failRead ? read() : Promise.resolve().then(() => JSON.parse(body))),
    text: () => read(body),
    arrayBuffer: () => read(new TextEncoder().encode(body).buffer)
  }
}

// Options: those of renderScripts, plus `withIpc` (default true), `withReply` (the bridge
// world also has the handler answered by a reply; default false), `directCall` (the function
// the engine's web-process module gives the top document, found by the message sender; none
// by default) and `beforeBundle`, code run in the page between the message sender and the
// bundle.
//
// `withIpc` gives the page the message primitive `window.ipc` of its operating system: on
// Linux the relay to the bridge's own script world (a second realm whose message handler
// records into `posted`), elsewhere a primitive that records straight into `posted`.
export function createPage(options = {}) {
  const { withIpc = true, beforeBundle, osName = 'linux', withReply = false } = options
  const requests = []
  const posted = []
  const postedOrigins = []
  const replyPosted = []
  const warnings = []
  const errors = []
  const timers = []
  const documentListeners = []
  let now = 0
  let nextRandom = 1000

  const context = vm.createContext({})
  const run = (code) => vm.runInContext(code, context)
  const window = run('this')

  window.window = window
  window.console = {
    log: () => {},
    warn: (...args) => warnings.push(args),
    error: (...args) => errors.push(args)
  }
  window.crypto = {
    getRandomValues(array) {
      for (let i = 0; i < array.length; i += 1) array[i] = nextRandom++
      return array
    }
  }
  // Throws for a text that is not base64, as a browser's does.
  window.atob = (text) => {
    if (!/^[A-Za-z0-9+/]*={0,2}$/.test(text) || text.length % 4 !== 0) {
      throw new Error('The string did not match the expected pattern.')
    }
    return Buffer.from(text, 'base64').toString('latin1')
  }
  window.setInterval = (callback, delay) => {
    timers.push({ callback, delay, due: now + delay, active: true })
    return timers.length
  }
  window.clearInterval = (id) => {
    if (timers[id - 1]) timers[id - 1].active = false
  }
  // Reads every member of the request options, as a browser's fetch does.
  const requestMembers = ['body', 'cache', 'credentials', 'duplex', 'headers', 'integrity',
    'keepalive', 'method', 'mode', 'priority', 'redirect', 'referrer', 'referrerPolicy', 'signal',
    'window']
  window.fetch = function (url, init) {
    for (const member of requestMembers) void init[member]
    return new Promise((resolve, reject) => {
      requests.push({
        url,
        init,
        answer: (response) => resolve(fakeResponse(response)),
        fail: (error = new TypeError('Load failed')) => reject(error)
      })
    })
  }

  const dom = createDom({ documentListeners, posted, postedOrigins, replyPosted, withReply })
  dom.installMain(run, window)
  const relay = renderRelayScripts(options)
  let isolated = null
  if (withIpc && osName === 'linux') {
    run(relay.primitive)
    isolated = dom.createIsolatedWorld()
  } else if (withIpc) {
    window.ipc = Object.freeze({ postMessage: (text) => posted.push(text) })
  }

  if (options.directCall) window[directCallName] = options.directCall
  const scripts = renderScripts(options)
  scripts.forEach((text, index) => {
    if (index === 3 && beforeBundle) run(beforeBundle)
    run(text)
  })
  if (isolated) isolated.run(relay.isolated)

  return {
    window,
    bridge: window.__TESVINE_INTERNALS__,
    run,
    // The bridge world (Linux only): its realm, and its script as the host renders it.
    isolated,
    isolatedScript: relay.isolated,
    listenerErrors: dom.listenerErrors,
    requests,
    posted,
    // Linux: the origin the bridge world sent each posted message with.
    postedOrigins,
    // Messages posted to the reply handler (withReply): { message, resolve, reject }.
    replyPosted,
    warnings,
    errors,
    // Advances the fake clock, firing every interval that falls due.
    tick(ms) {
      const end = now + ms
      for (;;) {
        const next = timers.filter((t) => t.active && t.due <= end).sort((a, b) => a.due - b.due)[0]
        if (!next) break
        now = next.due
        next.due += next.delay
        next.callback()
      }
      now = end
    },
    // Dispatches a DOM event at the document; returns what the listeners did to it.
    dispatch(type, fields) {
      const event = {
        type,
        defaultPrevented: false,
        stopped: false,
        preventDefault() {
          this.defaultPrevented = true
        },
        stopImmediatePropagation() {
          this.stopped = true
        },
        ...fields
      }
      for (const { type: listenerType, listener } of documentListeners) {
        if (listenerType === type && !event.stopped) listener(event)
      }
      return event
    },
    addDocumentListener(type, listener) {
      documentListeners.push({ type, listener })
    }
  }
}

// Lets every pending promise reaction run, across both realms.
export const settle = () => new Promise((resolve) => setImmediate(resolve))

// An element with the given attributes, as the drag-region script reads it.
export function element(attributes = {}) {
  return { getAttribute: (name) => (name in attributes ? attributes[name] : null) }
}
