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
  }
  class CustomEvent extends Event {
    get detail() { return dom.detailOf(this) }
  }
  class UserMessageHandler {
    postMessage(message) { dom.post(this, message) }
  }
  class Document extends EventTarget {}
  const globals = { EventTarget, Event, CustomEvent, UserMessageHandler, Document }
  for (const name of Object.keys(globals)) {
    Object.defineProperty(window, name, { value: globals[name], writable: true, configurable: true })
  }
  window.document = new Document()
  return {
    document: window.document,
    makeEvent(type, detail) {
      const event = Object.create(CustomEvent.prototype)
      dom.initEvent(event, type, { detail })
      return event
    },
    makeHandler: () => new UserMessageHandler()
  }
})`

// Only values without identity cross worlds here; the relay reads nothing else.
const crossWorld = (value) => (typeof value === 'object' || typeof value === 'function' ? null : value)

// `documentListeners` receives the main world's document listeners ({ type, listener }),
// `posted` every message posted to the bridge world's handler.
export function createDom({ documentListeners, posted }) {
  const events = new WeakMap()
  const isolatedListeners = []
  const listenerErrors = []
  let main = null
  let isolated = null
  let handler = null

  // Dictionary members are read as the engine reads them: with ordinary property gets.
  function initEvent(event, type, init) {
    const record = { type: String(type), detail: null }
    if (init !== undefined && init !== null) {
      void init.bubbles
      void init.cancelable
      void init.composed
      if (init.detail !== undefined) record.detail = init.detail
    }
    events.set(event, record)
  }

  const common = {
    initEvent,
    typeOf: (event) => events.get(event)?.type,
    detailOf: (event) => events.get(event)?.detail ?? null
  }

  const mainCapability = {
    ...common,
    listen(target, type, listener) {
      if (target !== main.document) throw new TypeError('only the document takes listeners here')
      documentListeners.push({ type: String(type), listener })
    },
    dispatch(target, event) {
      const record = events.get(event)
      if (!record || target !== main.document) throw new TypeError('not an event at the document')
      // Capture at the window comes first, and the bridge world's listener is there before
      // any page script runs.
      for (const entry of isolatedListeners.slice()) {
        if (entry.type !== record.type) continue
        try {
          entry.listener(isolated.makeEvent(record.type, crossWorld(record.detail)))
        } catch (error) {
          listenerErrors.push(error)
        }
      }
      for (const entry of documentListeners.slice()) {
        if (entry.type !== record.type) continue
        try {
          entry.listener(event)
        } catch (error) {
          listenerErrors.push(error)
        }
      }
      return true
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
    dispatch() {
      throw new TypeError('the bridge world dispatches nothing')
    },
    post(target, message) {
      if (target !== handler) throw new TypeError('not a registered handler')
      posted.push(message)
    }
  }

  return {
    listenerErrors,
    installMain(run, window) {
      main = run(worldSource)(mainCapability, window)
    },
    // The bridge's own world: a realm of its own holding the message handler "ipc".
    createIsolatedWorld() {
      const context = vm.createContext({})
      const run = (code) => vm.runInContext(code, context)
      const window = run('this')
      window.window = window
      isolated = run(worldSource)(isolatedCapability, window)
      handler = isolated.makeHandler()
      window.addEventListener = window.EventTarget.prototype.addEventListener
      window.webkit = run('(handler) => ({ messageHandlers: { ipc: handler } })')(handler)
      return { window, run }
    }
  }
}
