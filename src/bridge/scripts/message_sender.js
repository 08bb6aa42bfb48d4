// Sends one call message to the host: to the "ipc" scheme while that works, otherwise as a
// text posted to the message endpoint.
//
// The invoke key lives only in this closure. Every global that could see it (fetch, JSON,
// the object prototype) is captured or avoided before any page script runs, and every
// object that carries it has no prototype, so a page that replaces globals or adds
// accessors to Object.prototype still cannot observe it.
;(function () {
  'use strict'

  const invokeKey = __RENDER_invoke_key__

  const bridge = window.__TESVINE_INTERNALS__
  const initialIpc = window.ipc
  const fetchFromHost = window.fetch.bind(window)
  const stringify = JSON.stringify
  const createObject = Object.create
  const ownKeys = Object.keys
  const fromEntries = Object.fromEntries
  const arrayFrom = Array.from
  const isArray = Array.isArray
  const isView = ArrayBuffer.isView
  const ArrayBufferType = ArrayBuffer
  const MapType = Map
  const PromiseType = Promise
  const Uint8ArrayType = Uint8Array

  const serializationHook = '__TESVINE_TO_IPC_KEY__'

  // Set for the rest of the document once the call endpoint failed.
  let useMessageEndpoint = false

  // JSON.stringify replacer: turns the page's special values into plain JSON.
  function toIpcValue(key, value) {
    if (typeof value !== 'object' || value === null) return value
    if (typeof value[serializationHook] === 'function') return value[serializationHook]()
    if (value instanceof MapType) return fromEntries(value)
    if (value instanceof Uint8ArrayType) return arrayFrom(value)
    if (value instanceof ArrayBufferType) return arrayFrom(new Uint8ArrayType(value))
    return value
  }

  function toBody(value) {
    if (value instanceof ArrayBufferType || isView(value)) {
      return { body: value, contentType: 'application/octet-stream' }
    }
    // fetch would send a plain array as its comma-joined text, not as the bytes it holds.
    if (isArray(value)) {
      return { body: Uint8ArrayType.from(value), contentType: 'application/octet-stream' }
    }
    return { body: stringify(value, toIpcValue), contentType: 'application/json' }
  }

  // Header names compare without case, so a page header that differs only in case must go.
  function setHeader(headers, name, value) {
    const lowerName = name.toLowerCase()
    const names = ownKeys(headers)
    for (let i = 0; i < names.length; i += 1) {
      if (names[i].toLowerCase() === lowerName) delete headers[names[i]]
    }
    headers[name] = value
  }

  function requestHeaders(message, contentType) {
    const headers = createObject(null)
    const given = message.options ? message.options.headers : undefined
    if (given) {
      const names = ownKeys(given)
      for (let i = 0; i < names.length; i += 1) headers[names[i]] = given[names[i]]
    }
    setHeader(headers, 'Content-Type', contentType)
    setHeader(headers, 'Tesvine-Callback', `${message.callback}`)
    setHeader(headers, 'Tesvine-Error', `${message.error}`)
    setHeader(headers, 'Tesvine-Invoke-Key', invokeKey)
    return headers
  }

  function readAnswer(response) {
    const ok = response.headers.get('Tesvine-Response') === 'ok'
    const contentType = (response.headers.get('Content-Type') || '').split(',')[0]
    let reading
    if (contentType === 'application/json') reading = response.json()
    else if (contentType === 'text/plain') reading = response.text()
    else reading = response.arrayBuffer()
    return reading.then((data) => ({ ok, data }))
  }

  function postToHost(text) {
    ;(initialIpc || window.ipc).postMessage(text)
  }

  function sendAsMessage(message) {
    const options = createObject(null)
    if (message.options) {
      const names = ownKeys(message.options)
      for (let i = 0; i < names.length; i += 1) options[names[i]] = message.options[names[i]]
    }
    options.customProtocolIpcBlocked = useMessageEndpoint

    const fallback = createObject(null)
    fallback.cmd = message.cmd
    fallback.callback = message.callback
    fallback.error = message.error
    fallback.payload = message.payload
    fallback.options = options
    fallback.__TESVINE_INVOKE_KEY__ = invokeKey
    postToHost(stringify(fallback, toIpcValue))
  }

  function sendToCallEndpoint(message) {
    const { body, contentType } = toBody(message.payload)
    const init = createObject(null)
    init.method = 'POST'
    init.body = body
    init.headers = requestHeaders(message, contentType)

    let request
    try {
      request = fetchFromHost(bridge.convertFileSrc(message.cmd, 'ipc'), init)
    } catch (error) {
      request = PromiseType.reject(error)
    }
    request.then(readAnswer).then(
      (answer) => {
        bridge.runCallback(answer.ok ? message.callback : message.error, answer.data)
      },
      (reason) => {
        console.warn(
          '[Tesvine] The call endpoint could not be used; this document sends its calls ' +
            'to the message endpoint from now on.',
          reason
        )
        useMessageEndpoint = true
        try {
          sendAsMessage(message)
        } catch (error) {
          bridge.runCallback(message.error, error)
        }
      }
    )
  }

  function postMessage(message) {
    if (useMessageEndpoint) sendAsMessage(message)
    else sendToCallEndpoint(message)
  }

  Object.defineProperty(bridge, 'postMessage', { value: postMessage })
})()
