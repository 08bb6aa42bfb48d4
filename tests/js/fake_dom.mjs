// The few DOM pieces behind the message relay, shared by two script realms the way the web
// engine shares one document between the page's world and the bridge's own script world:
// each world has its own constructors and prototypes, listeners of both worlds sit on the
// same document, and an event that crosses worlds carries its detail by value.
//
// What the engine keeps internally (an event's type and detail, the listener lists) lives
// here, in the test's realm, where no page script can reach it.
import vm from 'node:vm'

// Installs EventTarget, Event, CustomEvent, UserMessageHandler and a document into one realm.
const worldSource = `(function (dom, window) {
  class EventTarget {
    addEventListener(type, listener, options) { dom.listen(this, type, listener, options) }
    dispatchEvent(event) { return dom.dispatch(this, event) }
  }
  class Event {
    constructor(type, init) { dom.initEvent(this, type, init) }
    get type() { return dom.typeOf(this) }
    preventDefault() { dom.preventDefault(this) }
  }
  class CustomEvent extends Event {
    get detail() { return dom.detailOf(this) }
    initCustomEvent(type, bubbles, cancelable, detail) {
      dom.reinitEvent(this, type, cancelable, detail)
    }
  }
  class UserMessageHandler {
    postMessage(message) { return dom.post(this, message) }
  }
  class Document extends EventTarget {}
  const globals = { EventTarget, Event, CustomEvent, UserMessageHandler, Document }
  for (const name of Object.keys(globals)) {
    Object.defineProperty(window, name, { value: globals[name], writable: true, configurable: true })
  }
  window.document = new Document()
  return {
    document: window.document,
    // The same event as this world sees it: its own object, the detail by value.
    makeEvent(record) {
      const event = Object.create(CustomEvent.prototype)
      dom.viewEvent(event, record)
      return event
    },
    makeHandler: () => new UserMessageHandler()
  }
})`

// Only values without identity cross worlds here; the relay reads nothing else.
const crossWorld = (value) => (typeof value === 'object' || typeof value === 'function' ? null : value)

// `documentListeners` receives the main world's document and window listeners ({ type,
// listener }), `posted` every message posted to the bridge world's handler "ipc" (and
// `postedOrigins` the origin each came with), and
// `replyPosted` ({ message, resolve, reject }) every message posted to its handler
// "ipcReply", present when `withReply` is set.
export function createDom({ documentListeners, posted, postedOrigins = [], replyPosted = [],
  withReply = false }) {
  const events = new WeakMap()
  const isolatedListeners = []
  const listenerErrors = []
  let main = null
  let isolated = null
  let handler = null
  let replyHandler = null

  // Dictionary members are read as the engine reads them: with ordinary property gets.
  function initEvent(event, type, init) {
    const record = { type: String(type), detail: null, cancelable: false, canceled: false }
    if (init !== undefined && init !== null) {
      void init.bubbles
      record.cancelable = Boolean(init.cancelable)
      void init.composed
      if (init.detail !== undefined) record.detail = init.detail
    }
    events.set(event, record)
  }

  // As the engine does: an event on its way keeps what it has.
  function reinitEvent(event, type, cancelable, detail) {
    if (events.get(event)?.dispatching) return
    events.set(event, {
      type: String(type),
      detail: detail === undefined ? null : detail,
      cancelable: Boolean(cancelable),
      canceled: false
    })
  }

  // Dispatching an event that is already on its way throws, as in the engine.
  function dispatching(record, run) {
    if (record.dispatching) throw new Error('InvalidStateError: the event is being dispatched')
    record.dispatching = true
    try {
      run()
    } finally {
      record.dispatching = false
    }
    return !record.canceled
  }

  const common = {
    initEvent,
    reinitEvent,
    viewEvent: (event, record) => events.set(event, record),
    typeOf: (event) => events.get(event)?.type,
    detailOf: (event) => events.get(event)?.detail ?? null,
    preventDefault(event) {
      const record = events.get(event)
      if (record?.cancelable) (record.source ?? record).canceled = true
    }
  }

  // The record another world's listener sees: the detail by value, cancelling the original.
  const crossing = (record) => ({ ...record, detail: crossWorld(record.detail), source: record })

  // Each listener of the record's type hears the event as its own world sees it; a listener
  // that throws keeps neither the others nor the dispatcher from going on.
  function deliver(listeners, record, eventFor) {
    for (const entry of listeners.slice()) {
      if (entry.type !== record.type) continue
      try {
        entry.listener(eventFor())
      } catch (error) {
        listenerErrors.push(error)
      }
    }
  }

  const mainCapability = {
    ...common,
    listen(target, type, listener) {
      if (target !== main.document && target !== main.window) {
        throw new TypeError('only the document and the window take listeners here')
      }
      documentListeners.push({ type: String(type), listener })
    },
    dispatch(target, event) {
      const record = events.get(event)
      if (!record || target !== main.document) throw new TypeError('not an event at the document')
      // Capture at the window comes first, and the bridge world's listener is there before
      // any page script runs.
      return dispatching(record, () => {
        deliver(isolatedListeners, record, () => isolated.makeEvent(crossing(record)))
        deliver(documentListeners, record, () => event)
      })
    },
    post() {
      throw new TypeError('the main world has no message handler')
    }
  }

  const isolatedCapability = {
    ...common,
    // Adding the same listener twice is a no-op, as in the engine.
    listen(target, type, listener, options) {
      const capture = options === true || Boolean(options && options.capture)
      const entry = { type: String(type), listener, capture }
      const known = isolatedListeners.some(
        (other) => other.type === entry.type && other.listener === listener && other.capture === capture
      )
      if (!known) isolatedListeners.push(entry)
    },
    // Only at the document, where the main world's listeners hear it.
    dispatch(target, event) {
      const record = events.get(event)
      if (!record || target !== isolated.document) throw new TypeError('not an event at the document')
      return dispatching(record, () =>
        deliver(documentListeners, record, () => main.makeEvent(crossing(record)))
      )
    },
    post(target, message) {
      // As the host's backend takes them: the sending document's origin on the first line,
      // then the message.
      if (target === handler) {
        const lineEnd = typeof message === 'string' ? message.indexOf('\n') : -1
        postedOrigins.push(lineEnd < 0 ? undefined : message.slice(0, lineEnd))
        posted.push(lineEnd < 0 ? message : message.slice(lineEnd + 1))
        return undefined
      }
      if (target !== replyHandler) throw new TypeError('not a registered handler')
      return new isolated.Promise((resolve, reject) => replyPosted.push({ message, resolve, reject }))
    }
  }

  return {
    listenerErrors,
    installMain(run, window) {
      main = { ...run(worldSource)(mainCapability, window), window }
    },
    // The bridge's own world: a realm of its own holding the message handler "ipc", and
    // "ipcReply" when `withReply` is set. Its `location` is the document's, at `origin`.
    createIsolatedWorld(origin = 'http://127.0.0.1:8000') {
      const context = vm.createContext({})
      const run = (code) => vm.runInContext(code, context)
      const window = run('this')
      window.window = window
      isolated = { ...run(worldSource)(isolatedCapability, window), Promise: run('Promise') }
      handler = isolated.makeHandler()
      if (withReply) replyHandler = isolated.makeHandler()
      window.addEventListener = window.EventTarget.prototype.addEventListener
      window.location = run('(origin) => ({ origin })')(origin)
      window.webkit = run(`(handler, replyHandler) => ({ messageHandlers: replyHandler
        ? { ipc: handler, ipcReply: replyHandler } : { ipc: handler } })`)(handler, replyHandler)
      return { window, run }
    }
  }
}
