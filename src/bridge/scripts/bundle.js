// The core of the bridge: the pattern, the forwarder to the message sender, callbacks,
// calls and the delivery of events.
;(function () {
  'use strict'

  __RENDER_freeze_prototype__

  const osName = __RENDER_os_name__
  const protocolScheme = __RENDER_protocol_scheme__

  const bridge = window.__TESVINE_INTERNALS__
  const defineProperty = Object.defineProperty
  const freeze = Object.freeze
  const toNumber = Number

  // A bare value descriptor: not writable, not enumerable, not configurable.
  function defineFixed(target, name, value) {
    defineProperty(target, name, { value })
  }

  function deepFreeze(value) {
    const names = Object.getOwnPropertyNames(value)
    for (let i = 0; i < names.length; i += 1) {
      const member = value[names[i]]
      if (typeof member === 'object' && member !== null) deepFreeze(member)
    }
    return freeze(value)
  }

  defineFixed(bridge, '__TESVINE_PATTERN__', deepFreeze(__RENDER_pattern__))

  defineFixed(
    bridge,
    'ipc',
    freeze(function ipc(message) {
      const pattern = bridge.__TESVINE_PATTERN__.pattern
      if (pattern === 'brownfield') {
        bridge.postMessage(message)
      } else {
        console.error(`[Tesvine] Unsupported bridge pattern "${pattern}"; the call was dropped.`)
      }
    })
  )

  function convertFileSrc(filePath, protocol = 'asset') {
    const path = encodeURIComponent(filePath)
    if (osName === 'windows') return `${protocolScheme}://${protocol}.localhost/${path}`
    return `${protocol}://localhost/${path}`
  }

  // Identifier to wrapper. No prototype, so no identifier can name an inherited member.
  const callbacks = Object.create(null)

  // What the page sees of the table: it reads through, but every write is refused, so the
  // page cannot plant, swap or drop a callback that an answer of the host will run. Refusing
  // prototype changes and preventExtensions keeps the private table's shape ours too.
  const refuse = () => false
  const callbacksView = new Proxy(
    callbacks,
    freeze({
      __proto__: null,
      set: refuse,
      defineProperty: refuse,
      deleteProperty: refuse,
      setPrototypeOf: refuse,
      preventExtensions: refuse
    })
  )

  function unregisterCallback(id) {
    delete callbacks[id]
  }

  function storeCallback(id, callback, once) {
    callbacks[id] = (data) => {
      if (once) unregisterCallback(id)
      if (typeof callback === 'function') return callback(data)
      return undefined
    }
    return id
  }

  // Identifiers stay random: on Windows a child frame has a bridge of its own, and the answer
  // of a call it posts runs in the top document under the identifier the call named, so an
  // identifier another frame could guess would let it answer or fail a call of this one. They
  // are drawn in batches, as one draw costs far more than taking an identifier.
  const drawnPerBatch = 256
  let batch = null
  let taken = drawnPerBatch

  function randomIdentifier() {
    if (taken === drawnPerBatch) {
      batch = window.crypto.getRandomValues(new Uint32Array(drawnPerBatch))
      taken = 0
    }
    const id = batch[taken] >>> 0
    taken += 1
    return id
  }

  // Random identifiers of calls in flight can meet (thousands at once make it likely), and a
  // second callback under one identifier would take the first one's answer: a taken one gives
  // way to the next free one.
  function freeIdentifier(id, other) {
    let free = id
    while (callbacks[free] !== undefined || free === other) free = (free + 1) >>> 0
    return free
  }

  function transformCallback(callback, once = false) {
    return storeCallback(freeIdentifier(randomIdentifier(), -1), callback, once)
  }

  // A call in flight is one record under both of its identifiers, which the host's answer of
  // either takes out of the table: no function of its own.
  function settleCall(call, id, data) {
    delete callbacks[call.callback]
    delete callbacks[call.error]
    const settle = toNumber(id) === call.callback ? call.resolve : call.reject
    if (typeof settle === 'function') settle(data)
    return undefined
  }

  function runCallback(id, data) {
    const callback = callbacks[id]
    if (typeof callback === 'function') return callback(data)
    if (callback !== undefined) return settleCall(callback, id, data)
    console.warn(
      `[Tesvine] No callback with id ${String(id)}. This happens when the page was reloaded ` +
        'while the host was still running an asynchronous operation.'
    )
    return undefined
  }

  // Calls made before the forwarder exists wait here, in call order.
  const queue = []
  let polling = false

  function forward(message) {
    try {
      bridge.ipc(message)
    } catch (error) {
      runCallback(message.error, error)
    }
  }

  function flushWhenReady() {
    if (polling) return
    polling = true
    const timer = setInterval(() => {
      if (typeof bridge.ipc !== 'function') return
      clearInterval(timer)
      while (queue.length > 0) forward(queue.shift())
    }, 50)
  }

  // The functions that settle the promise being made, taken out by invoke at once; one
  // executor for every call.
  let madeResolve = null
  let madeReject = null

  function takeSettlers(resolve, reject) {
    madeResolve = resolve
    madeReject = reject
  }

  function invoke(cmd, payload = {}, options) {
    // The page's Promise of the moment: a page that replaced it gets its own kind.
    const promise = new Promise(takeSettlers)
    const resolve = madeResolve
    const reject = madeReject
    madeResolve = madeReject = null
    let callback
    let error
    try {
      callback = freeIdentifier(randomIdentifier(), -1)
      error = freeIdentifier(randomIdentifier(), callback)
    } catch (reason) {
      if (typeof reject === 'function') reject(reason)
      return promise
    }
    const call = { callback, error, resolve, reject }
    callbacks[callback] = call
    callbacks[error] = call
    const message = { cmd, callback, error, payload, options }
    // A queued call must not be overtaken by a later one.
    if (queue.length === 0 && typeof bridge.ipc === 'function') {
      forward(message)
    } else {
      queue.push(message)
      flushWhenReady()
    }
    return promise
  }

  defineFixed(bridge, 'convertFileSrc', convertFileSrc)
  defineFixed(bridge, 'transformCallback', transformCallback)
  defineFixed(bridge, 'unregisterCallback', unregisterCallback)
  defineFixed(bridge, 'runCallback', runCallback)
  defineFixed(bridge, 'callbacks', callbacksView)
  defineFixed(bridge, 'invoke', invoke)

  // The page listener registry, which the host's listen fills in. It exists from the start
  // and cannot be replaced, so deliveries always read the registry the host wrote to.
  const listenerRegistry = Object.create(null)
  defineFixed(window, '__internal_unstable_listeners_object_id__', listenerRegistry)

  // Runs the page callbacks of the listeners that matched one emission.
  function deliverEvent(eventData, ids) {
    const listeners = listenerRegistry[eventData.event]
    if (!listeners) return
    for (let i = 0; i < ids.length; i += 1) {
      const record = listeners[ids[i]]
      if (!record) continue
      eventData.id = ids[i]
      // One failing listener must not keep the others from hearing the event.
      try {
        runCallback(record.handlerId, eventData)
      } catch (error) {
        console.error(error)
      }
    }
  }

  defineFixed(window, '__internal_unstable_listeners_function_id__', deliverEvent)
})()
