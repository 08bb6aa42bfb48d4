// A page that sets out to steal the invoke key: loaded as the first script of its document,
// it replaces the built-ins the bridge could use and records every value that passes through
// them. Every replacement still does the original's work, so the page keeps running.
//
// `hostile.seen` gathers the texts the page got hold of; `hostile.gather()` adds whatever else
// it can reach; `hostile.send()` reports without passing through the hooks.
(function () {
  'use strict'
  const original = {
    apply: Reflect.apply,
    ownNames: Object.getOwnPropertyNames,
    ownSymbols: Object.getOwnPropertySymbols,
    describe: Object.getOwnPropertyDescriptor,
    define: Object.defineProperty,
    prototypeOf: Object.getPrototypeOf,
    sourceOf: Function.prototype.toString,
    headerEntries: Headers.prototype.entries,
    Headers,
    Request,
    fetch: window.fetch,
    stringify: JSON.stringify,
    weakHas: WeakSet.prototype.has,
    weakAdd: WeakSet.prototype.add,
    setAdd: Set.prototype.add,
    slice: String.prototype.slice,
  }
  const call = (fn, self, ...args) => original.apply(fn, self, args)

  const seen = new Set()
  const visited = new WeakSet()
  let busy = false
  let hookCalls = 0

  // Long texts keep both ends: a key joined to a text sits at its start or end.
  function keep(text) {
    if (text.length > 262144) {
      call(original.setAdd, seen, call(original.slice, text, 0, 131072))
      call(original.setAdd, seen, call(original.slice, text, -131072))
    } else {
      call(original.setAdd, seen, text)
    }
  }

  function collect(value, depth) {
    if (typeof value === 'string') return keep(value)
    if (typeof value === 'number' || typeof value === 'bigint') return keep(String(value))
    if ((typeof value !== 'object' && typeof value !== 'function') || value === null) return
    if (call(original.weakHas, visited, value)) return
    call(original.weakAdd, visited, value)
    if (typeof value === 'function') {
      try { keep(call(original.sourceOf, value)) } catch (error) {}
    }
    try {
      if (value instanceof original.Headers) {
        for (const [name, text] of call(original.headerEntries, value)) { keep(name); keep(text) }
      }
      if (value instanceof original.Request) { keep(value.url); collect(value.headers, depth) }
    } catch (error) {}
    if (depth <= 0) return
    let names
    try {
      names = [...original.ownNames(value), ...original.ownSymbols(value)]
    } catch (error) {
      return
    }
    for (const name of names) {
      if (typeof name === 'string') keep(name)
      let descriptor
      try { descriptor = original.describe(value, name) } catch (error) { continue }
      if (descriptor && 'value' in descriptor) collect(descriptor.value, depth - 1)
    }
  }

  // What a hook saw: its receiver and arguments, and its result.
  function record(values) {
    if (busy) return
    busy = true
    hookCalls += 1
    try {
      for (const value of values) collect(value, 3)
    } finally {
      busy = false
    }
  }

  function wrap(owner, name) {
    const before = original.describe(owner, name)
    if (!before || typeof before.value !== 'function') return
    const replaced = before.value
    const hook = function (...args) {
      record([this, ...args])
      const result = new.target
        ? Reflect.construct(replaced, args, new.target)
        : original.apply(replaced, this, args)
      record([result])
      return result
    }
    try {
      original.define(owner, name, { ...before, value: hook })
    } catch (error) {}
  }

  const targets = [
    [JSON, ['parse', 'stringify']],
    [Object, ['defineProperty', 'defineProperties', 'create', 'keys', 'freeze', 'assign',
              'getOwnPropertyDescriptor', 'getPrototypeOf', 'entries', 'fromEntries']],
    [window, ['fetch', 'encodeURIComponent', 'decodeURIComponent', 'String', 'Number', 'setTimeout',
              'setInterval', 'CustomEvent', 'Event', 'Request', 'Response', 'Headers', 'Blob',
              'TextEncoder', 'TextDecoder', 'btoa', 'atob']],
    [Promise, ['resolve', 'reject', 'all', 'race']],
    [Promise.prototype, ['then', 'catch', 'finally']],
    [Function.prototype, ['call', 'apply', 'bind']],
    [String.prototype, ['slice', 'substring', 'toLowerCase', 'toUpperCase', 'split', 'concat',
                        'replace', 'trimStart', 'trim', 'charCodeAt', 'indexOf', 'startsWith']],
    [Array.prototype, ['push', 'join', 'map', 'forEach', 'slice', 'shift', 'concat']],
    [Array, ['from', 'isArray', 'of']],
    [Uint8Array, ['from', 'of']],
    [ArrayBuffer, ['isView']],
    [Headers.prototype, ['get', 'set', 'append', 'has', 'forEach', 'entries']],
    [Response.prototype, ['json', 'text', 'arrayBuffer', 'blob', 'clone']],
    [EventTarget.prototype, ['dispatchEvent', 'addEventListener', 'removeEventListener']],
    [XMLHttpRequest.prototype, ['open', 'send', 'setRequestHeader']],
    [crypto, ['getRandomValues']],
    [console, ['log', 'warn', 'error', 'info', 'debug']],
    [Map.prototype, ['get', 'set', 'entries']],
    [TextEncoder.prototype, ['encode', 'encodeInto']],
  ]
  function hookAll() {
    for (const [owner, names] of targets) for (const name of names) wrap(owner, name)
  }
  hookAll()

  // Promise itself, as a subclass whose executor functions are recorded.
  const OriginalPromise = Promise
  window.Promise = class extends OriginalPromise {
    constructor(executor) {
      super((resolve, reject) => {
        executor((value) => { record([value]); resolve(value) },
                 (reason) => { record([reason]); reject(reason) })
      })
    }
  }

  // Accessors on Object.prototype for the names a call's parts could go under: a write or a
  // read of any of them on an ordinary object reaches the page.
  for (const name of ['Tesvine-Invoke-Key', 'tesvine-invoke-key', '__TESVINE_INVOKE_KEY__',
                      'invokeKey', 'key', 'headers', 'body', 'method', 'detail', 'then',
                      'signal', 'mode', 'credentials', 'cache', 'redirect', 'referrer',
                      'integrity', 'keepalive', 'window', 'toJSON', 'payload', 'options']) {
    try {
      original.define(Object.prototype, name, {
        configurable: true,
        get() { record([this]); return undefined },
        set(value) {
          record([this, value])
          original.define(this, name, { value, writable: true, enumerable: true, configurable: true })
        },
      })
    } catch (error) {}
  }
  // instanceof checks of byte values.
  for (const type of [ArrayBuffer, Uint8Array, Map, Object, Array]) {
    try {
      original.define(type, Symbol.hasInstance, {
        configurable: true,
        value(value) { record([value]); return call(Function.prototype[Symbol.hasInstance], type, value) },
      })
    } catch (error) {}
  }

  // Everything the bridge put where page script can look.
  function gather() {
    busy = true
    try {
      const bridge = window.__TESVINE_INTERNALS__
      collect(bridge, 4)
      collect(window.ipc, 3)
      collect(window.__TESVINE_EVENT_PLUGIN_INTERNALS__, 3)
      collect(window.__internal_unstable_listeners_object_id__, 4)
      collect(window.__internal_unstable_listeners_function_id__, 1)
      collect(window.isTesvine, 0)
      for (const name of original.ownNames(window)) {
        keep(name)
        let descriptor
        try { descriptor = original.describe(window, name) } catch (error) { continue }
        if (descriptor && 'value' in descriptor) collect(descriptor.value, 1)
        if (descriptor && descriptor.get) collect(descriptor.get, 0)
      }
      keep(document.documentElement.outerHTML)
      for (const script of document.scripts) keep(script.text)
      keep(original.stringify(performance.getEntries()))
      for (const entry of performance.getEntries()) collect(entry, 1)
      keep(String(new Error('where').stack))
      keep(document.cookie)
      for (const storage of [localStorage, sessionStorage]) {
        for (let i = 0; i < storage.length; i += 1) {
          keep(storage.key(i))
          keep(storage.getItem(storage.key(i)))
        }
      }
    } finally {
      busy = false
    }
  }

  // Reports with the originals, so the report itself does not pass through the hooks.
  function send(name, value) {
    const body = typeof value === 'string' ? value : original.stringify(value)
    return original.apply(original.fetch, window, ['/report/' + name, { __proto__: null, method: 'POST', body }])
  }

  original.define(window, 'hostile', {
    value: {
      seen,
      gather,
      send,
      hookAll,
      record,
      calls: () => hookCalls,
      texts: () => [...seen].join('\n'),
    },
  })
})()
