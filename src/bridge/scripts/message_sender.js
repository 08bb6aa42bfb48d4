// Sends one call message to the host: through the engine's direct-call function where the
// top document has one (Linux, with the shell's web-process module), byte payloads too;
// else where the bridge's own script world takes calls with a reply (Linux), there;
// otherwise, and for byte payloads and channel fetches, to the "ipc" scheme while that
// works; failing that, as a text posted through the message primitive `window.ipc`.
//
// The invoke key lives only in this closure and is never put into an object that page code
// can be handed. Everything the sender calls is captured here, before any page script runs,
// so a page that later replaces globals, prototype methods, `Symbol.hasInstance` or adds
// accessors to Object.prototype only ever sees its own values:
// - page values are recognised by brand checks on captured built-in getters, never by
//   `instanceof`;
// - a posted text is the JSON text of the page's part of the call, and the key is joined to
//   it as text afterwards (or, where the primitive relays to the bridge's own script world,
//   added there and never present in this world at all);
// - the request options and headers of a call have no prototype and go only to the captured
//   fetch.
;(function () {
  'use strict'

  const invokeKey = __RENDER_invoke_key__
  // False where `window.ipc` hands its text to a world that adds the key itself.
  const keyInPostedText = __RENDER_key_in_posted_text__
  // Where the bridge world takes calls with a reply: the events that hand a call over and
  // bring its reply back, and the name of the function that the engine may give the top
  // document for sending calls straight to the host. Null elsewhere.
  const replyEvents = __RENDER_reply_events__
  const channelFetchCommand = __RENDER_channel_fetch_command__
  // The host drops a posted text over this many UTF-8 bytes unread, so it could not answer
  // the call: such a call is refused here instead.
  const maxPostedBytes = __RENDER_max_posted_bytes__
  const postedTooLarge = `the posted message is larger than the limit of ${maxPostedBytes} bytes`

  const bridge = window.__TESVINE_INTERNALS__
  const callBound = Function.prototype.bind.bind(Function.prototype.call)
  const bindTo = callBound(Function.prototype.bind)
  const fetchFromHost = bindTo(window.fetch, window)
  const messagePrimitive = window.ipc
  const postText = messagePrimitive
    ? bindTo(messagePrimitive.postMessage, messagePrimitive)
    : undefined
  const stringify = JSON.stringify
  const createObject = Object.create
  const ownKeys = Object.keys
  const arrayFrom = Array.from
  const isArray = Array.isArray
  const isView = ArrayBuffer.isView
  const getPrototypeOf = Object.getPrototypeOf
  const getOwnPropertyDescriptor = Object.getOwnPropertyDescriptor
  const rejected = bindTo(Promise.reject, Promise)
  const TypeErrorType = TypeError
  const Uint8ArrayType = Uint8Array
  const uint8ArrayFrom = bindTo(Uint8Array.from, Uint8Array)
  const lowerCase = callBound(String.prototype.toLowerCase)
  const codeUnitAt = callBound(String.prototype.charCodeAt)
  const textFrom = callBound(String.prototype.slice)
  const ObjectPrototype = Object.prototype
  const ArrayPrototype = Array.prototype

  const getterOf = (prototype, name) => callBound(getOwnPropertyDescriptor(prototype, name).get)
  const typedArrayPrototype = getPrototypeOf(Uint8Array.prototype)
  const typedArrayName = getterOf(typedArrayPrototype, Symbol.toStringTag)
  const typedArrayLength = getterOf(typedArrayPrototype, 'length')
  const arrayBufferLength = getterOf(ArrayBuffer.prototype, 'byteLength')
  const mapSize = getterOf(Map.prototype, 'size')
  const mapEntries = callBound(Map.prototype.entries)
  const mapIteratorNext = callBound(getPrototypeOf(new Map().entries()).next)
  const parseJson = JSON.parse
  const toNumber = Number
  const indexOf = callBound(String.prototype.indexOf)
  const CustomEventType = CustomEvent
  const initCustomEvent = callBound(CustomEvent.prototype.initCustomEvent)
  const eventDetail = getterOf(CustomEvent.prototype, 'detail')
  const dispatchEvent = callBound(EventTarget.prototype.dispatchEvent)
  const addEventListener = callBound(EventTarget.prototype.addEventListener)
  const bufferOf = getterOf(typedArrayPrototype, 'buffer')
  const typedArrayOffset = getterOf(typedArrayPrototype, 'byteOffset')
  const typedArrayByteLength = getterOf(typedArrayPrototype, 'byteLength')
  const dataViewBuffer = getterOf(DataView.prototype, 'buffer')
  const dataViewOffset = getterOf(DataView.prototype, 'byteOffset')
  const dataViewLength = getterOf(DataView.prototype, 'byteLength')
  const pageDocument = document
  const walkerFirstChild =
    typeof TreeWalker === 'function' ? callBound(TreeWalker.prototype.firstChild) : undefined

  const serializationHook = '__TESVINE_TO_IPC_KEY__'
  const keyPrefix = '{"__TESVINE_INVOKE_KEY__":' + stringify(invokeKey) + ','

  // The headers the sender sets on every call, in the order it sets them; a page header
  // whose lower-cased name is among these gives way.
  const contentTypeHeader = 'Content-Type'
  const callbackHeader = 'Tesvine-Callback'
  const errorHeader = 'Tesvine-Error'
  const invokeKeyHeader = 'Tesvine-Invoke-Key'
  const ownHeaderNames = createObject(null)
  ownHeaderNames[lowerCase(contentTypeHeader)] = true
  ownHeaderNames[lowerCase(callbackHeader)] = true
  ownHeaderNames[lowerCase(errorHeader)] = true
  ownHeaderNames[lowerCase(invokeKeyHeader)] = true

  // A payload of this few objects and arrays, with nothing in them but primitives, serialises
  // the same with the replacer as without it, and the engine's stringify is much faster
  // without one.
  const plainObjectBudget = 64

  // Set for the rest of the document once the call endpoint failed.
  let useMessageEndpoint = false

  // The getters throw for anything that is not of their own kind.
  function isArrayBuffer(value) {
    try {
      arrayBufferLength(value)
      return true
    } catch (error) {
      return false
    }
  }

  function isMap(value) {
    try {
      mapSize(value)
      return true
    } catch (error) {
      return false
    }
  }

  // Element reads of a typed array and Array.from over a prototype-less array-like consult
  // nothing the page can replace.
  function bytesOf(view) {
    const arrayLike = createObject(null)
    arrayLike.length = typedArrayLength(view)
    return arrayFrom(arrayLike, (unused, index) => view[index])
  }

  function objectOfEntries(map) {
    const object = createObject(null)
    const entries = mapEntries(map)
    for (let step = mapIteratorNext(entries); !step.done; step = mapIteratorNext(entries)) {
      object[step.value[0]] = step.value[1]
    }
    return object
  }

  // JSON.stringify replacer: turns the page's special values into plain JSON.
  function toIpcValue(key, value) {
    if (typeof value !== 'object' || value === null) return value
    if (typeof value[serializationHook] === 'function') return value[serializationHook]()
    if (isMap(value)) return objectOfEntries(value)
    if (typedArrayName(value) === 'Uint8Array') return bytesOf(value)
    if (isArrayBuffer(value)) return bytesOf(new Uint8ArrayType(value))
    return value
  }

  // What is left of `budget` after walking `value`, or -1 when the replacer could change its
  // text: anything but primitives inside ordinary objects and arrays, a hook, or too many
  // objects. Only objects and arrays count: a primitive member costs a type test here, far
  // less than the replacer's call for it. An array's members are read by index, since a list
  // of its keys would make a string for each of them.
  // Only built-in prototypes count as ordinary, so a page's own classes take the replacer.
  function plainBudget(value, budget) {
    if (typeof value !== 'object' || value === null) return budget
    if (budget <= 0) return -1
    const prototype = getPrototypeOf(value)
    const array = prototype === ArrayPrototype
    if (array) {
      if (!isArray(value)) return -1
    } else if (prototype !== ObjectPrototype && prototype !== null) {
      return -1
    }
    if (typeof value[serializationHook] === 'function') return -1
    let left = budget - 1
    if (array) {
      const length = value.length
      for (let i = 0; i < length && left >= 0; i += 1) {
        const member = value[i]
        if (typeof member === 'object' && member !== null) left = plainBudget(member, left)
      }
      return left
    }
    const names = ownKeys(value)
    for (let i = 0; i < names.length && left >= 0; i += 1) {
      const member = value[names[i]]
      if (typeof member === 'object' && member !== null) left = plainBudget(member, left)
    }
    return left
  }

  function toJsonText(value) {
    if (plainBudget(value, plainObjectBudget) >= 0) return stringify(value)
    return stringify(value, toIpcValue)
  }

  // Whether a payload travels as raw bytes: an ArrayBuffer, a view on one, an array. Plain
  // objects are told apart first, since the ArrayBuffer test throws for them, which costs.
  function takesRawBody(value) {
    if (typeof value !== 'object' || value === null) return false
    if (isView(value) || isArray(value)) return true
    const prototype = getPrototypeOf(value)
    if (prototype === ObjectPrototype || prototype === null) return false
    return isArrayBuffer(value)
  }

  // `jsonText`: the payload's JSON text where the caller made it already.
  function toBody(value, jsonText) {
    if (!takesRawBody(value)) {
      const body = jsonText !== undefined ? jsonText : toJsonText(value)
      return { body, contentType: 'application/json' }
    }
    // fetch would send a plain array as its comma-joined text, not as the bytes it holds.
    if (isArray(value)) {
      return { body: uint8ArrayFrom(value), contentType: 'application/octet-stream' }
    }
    return { body: value, contentType: 'application/octet-stream' }
  }

  // Header names compare without case, so a page header named like one of the sender's own
  // gives way to it.
  function requestHeaders(message, contentType) {
    const headers = createObject(null)
    const given = message.options ? message.options.headers : undefined
    if (given) {
      const names = ownKeys(given)
      for (let i = 0; i < names.length; i += 1) {
        if (ownHeaderNames[lowerCase(names[i])] !== true) headers[names[i]] = given[names[i]]
      }
    }
    headers[contentTypeHeader] = contentType
    headers[callbackHeader] = `${message.callback}`
    headers[errorHeader] = `${message.error}`
    headers[invokeKeyHeader] = invokeKey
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

  // The size of `text` in UTF-8, as the host receives it: a lone surrogate becomes U+FFFD.
  function utf8Length(text) {
    let bytes = 0
    for (let i = 0; i < text.length; i += 1) {
      const unit = codeUnitAt(text, i)
      if (unit < 0x80) bytes += 1
      else if (unit < 0x800) bytes += 2
      else if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < text.length &&
               codeUnitAt(text, i + 1) >= 0xdc00 && codeUnitAt(text, i + 1) <= 0xdfff) {
        bytes += 4
        i += 1
      } else bytes += 3
    }
    return bytes
  }

  // Whether `text` with the key joined to it (which takes the place of its "{") is over the
  // limit. A code unit is one to three bytes, so most texts need no counting.
  function overPostedLimit(text) {
    const added = keyPrefix.length - 1
    if (text.length + added > maxPostedBytes) return true
    if (text.length * 3 + added <= maxPostedBytes) return false
    return utf8Length(text) + added > maxPostedBytes
  }

  function sendAsMessage(message) {
    if (!postText) throw new TypeErrorType('[Tesvine] This document has no message primitive.')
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
    // Never empty: `options` is always there, so the text is "{" + members + "}".
    const text = toJsonText(fallback)
    if (overPostedLimit(text)) {
      bridge.runCallback(message.error, postedTooLarge)
      return
    }
    postText(keyInPostedText ? keyPrefix + textFrom(text, 1) : text)
  }

  function sendToCallEndpoint(message, payloadText) {
    const { body, contentType } = toBody(message.payload, payloadText)
    const init = createObject(null)
    init.method = 'POST'
    init.body = body
    init.headers = requestHeaders(message, contentType)

    let request
    try {
      request = fetchFromHost(bridge.convertFileSrc(message.cmd, 'ipc'), init)
    } catch (error) {
      request = rejected(error)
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

  // Calls whose JSON text is longer than this go over the scheme, which takes a large body
  // without the extra copies of a posted text.
  const replyTextLimit = 1 << 20

  // Cleared for the rest of the document once no bridge world took a call.
  let replyTransport = replyEvents !== null

  // The engine's function that sends a call's text straight to the host, which adds the key
  // and reads the document's origin itself, and hands the reply's text to the function given
  // with it. Taken out of the page's sight here, before any page script runs. Where there is
  // none (a child frame, an engine without it), calls go through the bridge world's events.
  const directCall = takeDirectCall()

  function takeDirectCall() {
    if (replyEvents === null || !getOwnPropertyDescriptor(window, replyEvents.direct)) return null
    const found = window[replyEvents.direct]
    delete window[replyEvents.direct]
    return typeof found === 'function' ? found : null
  }

  // The JSON text of the page's part of a call, with `payload` the payload's text; the bridge
  // world adds key and origin. A raw payload travels beside it, and its place holds null.
  function callText(message, payload) {
    const options = message.options === undefined ? 'null' : toJsonText(message.options)
    return (
      '{"cmd":' +
      stringify(message.cmd) +
      ',"callback":' +
      stringify(message.callback) +
      ',"error":' +
      stringify(message.error) +
      ',"payload":' +
      (payload === undefined ? '{}' : payload) +
      ',"options":' +
      (options === undefined ? 'null' : options) +
      '}'
    )
  }

  // One event object carries every call, so a call allocates no event and no init
  // dictionary. A call made while that event is on its way (by a page listener of it) takes
  // an event of its own.
  let callEvent = null
  let callEventBusy = false
  // The engine holds a detail given to initCustomEvent only weakly, so the text the shared
  // event carries is kept here as long as the event holds it.
  let callEventDetail = null
  // A text longer than this is not left behind in the shared event after its call.
  const keptDetailLimit = 1 << 16

  function newCallEvent(text) {
    const init = createObject(null)
    init.detail = text
    init.cancelable = true
    return new CustomEventType(replyEvents.call, init)
  }

  // Whether the call was taken, by the engine's function or by the bridge world; its reply
  // comes to answerReply. `payloadText` is the payload's JSON text.
  function sendWithReply(message, payloadText) {
    const text = callText(message, payloadText)
    if (text.length > replyTextLimit) return false
    if (directCall !== null && directCall(text, answerFromEngine) === true) return true
    if (dispatchCall(text)) {
      replyTransport = false
      return false
    }
    return true
  }

  // The ArrayBuffer range that a raw payload's bytes are in; null for none to send (an empty
  // payload, or a view of another kind of buffer).
  function rawRange(value) {
    try {
      if (isArray(value)) {
        const bytes = uint8ArrayFrom(value)
        return { buffer: bufferOf(bytes), offset: 0, length: typedArrayLength(bytes) }
      }
      if (isView(value)) {
        if (typedArrayName(value) !== undefined) {
          return {
            buffer: bufferOf(value),
            offset: typedArrayOffset(value),
            length: typedArrayByteLength(value)
          }
        }
        return {
          buffer: dataViewBuffer(value),
          offset: dataViewOffset(value),
          length: dataViewLength(value)
        }
      }
      return { buffer: value, offset: 0, length: arrayBufferLength(value) }
    } catch (error) {
      return null
    }
  }

  // Whether the engine's function took a call with a raw payload; its bytes go beside the
  // text, read by the engine straight from the page's buffer.
  function sendBytesWithReply(message) {
    if (directCall === null) return false
    const range = rawRange(message.payload)
    if (range === null || range.length === 0) return false
    const text = callText(message, 'null')
    if (text.length > replyTextLimit) return false
    return directCall(text, answerFromEngine, range.buffer, range.offset, range.length) === true
  }

  // Dispatches the call event; true when no bridge world took it.
  function dispatchCall(text) {
    if (callEventBusy) return dispatchEvent(pageDocument, newCallEvent(text))
    if (callEvent === null) callEvent = new CustomEventType(replyEvents.call)
    callEventDetail = text
    initCustomEvent(callEvent, replyEvents.call, false, true, text)
    callEventBusy = true
    try {
      return dispatchEvent(pageDocument, callEvent)
    } finally {
      callEventBusy = false
      if (text.length > keptDetailLimit) {
        initCustomEvent(callEvent, replyEvents.call, false, true, null)
        callEventDetail = null
      }
    }
  }

  const wholeBytesMissing = 'the bytes of the answer did not arrive whole'

  // Byte answers too large for a reply wait on the host under a channel data id; the
  // scheme carries them unchanged.
  function fetchParked(callback, error, dataId) {
    const headers = createObject(null)
    headers['Tesvine-Channel-Id'] = dataId
    const options = createObject(null)
    options.headers = headers
    const message = createObject(null)
    message.cmd = channelFetchCommand
    message.callback = callback
    message.error = error
    message.payload = null
    message.options = options
    postMessage(message)
  }

  function onReply(event) {
    answerReply(eventDetail(event))
  }

  // The buffer that the engine's function hands over beside a reply, made for it and seen by
  // nothing else; null when it is not one, or not of the size announced.
  function besideBuffer(buffer, size) {
    if (typeof buffer !== 'object' || buffer === null || !isArrayBuffer(buffer)) return null
    return arrayBufferLength(buffer) === size ? buffer : null
  }

  // One reply: its first character says what it holds (see the host's reply_message.h).
  // `beside` holds the bytes of an answer that the engine's function hands over beside it.
  function answerReply(reply, beside) {
    if (typeof reply !== 'string') return
    const tag = reply[0]
    if (tag === 'x') {
      console.error('[Tesvine] The host took a message that was no call: ' + textFrom(reply, 1))
      return
    }
    const space = indexOf(reply, ' ')
    const id = toNumber(textFrom(reply, 1, space))
    const rest = textFrom(reply, space + 1)
    if (tag === 'o' || tag === 'e') {
      bridge.runCallback(id, parseJson(rest))
    } else if (tag === 'a') {
      bridge.runCallback(id, bufferOf(new Uint8ArrayType(parseJson(rest))))
    } else if (tag === 'b') {
      const split = indexOf(rest, ' ')
      fetchParked(id, toNumber(textFrom(rest, 0, split)), textFrom(rest, split + 1))
    } else if (tag === 'r') {
      const split = indexOf(rest, ' ')
      const buffer = besideBuffer(beside, toNumber(textFrom(rest, split + 1)))
      if (buffer !== null) bridge.runCallback(id, buffer)
      else bridge.runCallback(toNumber(textFrom(rest, 0, split)), wholeBytesMissing)
    }
  }

  if (replyEvents !== null) addEventListener(window, replyEvents.answer, onReply, true)

  // The host's events and channel messages for this document, which the engine's function
  // hands over on the way its answers come, in the order the host sent them all. The texts'
  // forms are the host's (platform::PageDelivery). The functions they go to are fixed
  // members the bridge defines before any page script runs, read once they are there.
  const listenersFunction = '__internal_unstable_listeners_function_id__'
  let deliverEvent = null

  function deliverFromHost(kind, text, buffer) {
    if (typeof text !== 'string') return
    // A call's reply, which the engine hands over here when it came among pushes.
    if (kind === 'r') {
      answerReply(text, buffer)
      return
    }
    const lineEnd = indexOf(text, '\n')
    if (lineEnd < 0) return
    if (kind === 'e') {
      const nameEnd = indexOf(text, '\n', lineEnd + 1)
      if (nameEnd < 0) return
      if (deliverEvent === null) {
        const found = getOwnPropertyDescriptor(window, listenersFunction)
        if (!found || typeof found.value !== 'function') return
        deliverEvent = found.value
      }
      const ids = parseJson('[' + textFrom(text, 0, lineEnd) + ']')
      const name = textFrom(text, lineEnd + 1, nameEnd)
      deliverEvent({ event: name, payload: parseJson(textFrom(text, nameEnd + 1)) }, ids)
    } else if (kind === 'c') {
      const space = indexOf(text, ' ')
      const callback = toNumber(textFrom(text, 0, space))
      const index = textFrom(text, space + 1, lineEnd)
      const message = buffer !== undefined ? buffer : parseJson(textFrom(text, lineEnd + 1))
      if (index === '-') {
        bridge.runCallback(callback, message)
      } else {
        bridge.runCallback(callback, { message, index: toNumber(index) })
      }
    }
  }

  // The engine's function calls in from outside any script the engine started itself, and the
  // engine runs the microtasks queued there (the continuations of the promises an answer
  // settles) only once the next script it starts ends: a loop turn later. A tree walker's
  // filter is a script the engine starts, so answers and events run inside one, and what
  // awaits them runs as soon as the filter returns. The walker, its nodes and its filter are
  // made here and handed to nobody; the page's hooks of the walker's methods are not used.
  //
  // Channel messages are handed over directly: a stream brings them by the thousand, and a
  // filter's run costs about a fifth of one's delivery. What their callbacks queue runs with
  // the next answer or event, or after the next script the engine starts.
  const filterReject = 2
  let entryWork = null
  let entryFirst
  let entrySecond
  let entryThird
  let entryBusy = false
  let entryThrew = false
  let entryError

  function runEntry() {
    try {
      entryWork(entryFirst, entrySecond, entryThird)
    } catch (error) {
      entryThrew = true
      entryError = error
    }
    // Rejected, so the walker stays where it is and the next walk calls the filter again.
    return filterReject
  }

  // Held, so the engine hands the filter the same object for it every time instead of a new one.
  let entryChild = null
  const entryWalker = newEntryWalker()

  // A walker over a node with one child, which each walk offers to the filter once.
  function newEntryWalker() {
    if (directCall === null || walkerFirstChild === undefined) return null
    const root = pageDocument.createElement('div')
    entryChild = pageDocument.createTextNode('')
    root.appendChild(entryChild)
    return pageDocument.createTreeWalker(root, 0xffffffff, runEntry)
  }

  // Runs `work` with the arguments inside the walker's filter. A walker cannot be walked from
  // its own filter: what comes while one runs (from a nested loop of the page) is run at once,
  // and what awaits it runs after the outer one.
  function enterThroughEngine(work, first, second, third) {
    if (entryWalker === null || entryBusy) {
      work(first, second, third)
      return
    }
    entryWork = work
    entryFirst = first
    entrySecond = second
    entryThird = third
    entryBusy = true
    try {
      walkerFirstChild(entryWalker)
    } finally {
      entryBusy = false
      entryWork = null
      entryFirst = entrySecond = entryThird = undefined
    }
    if (entryThrew) {
      const error = entryError
      entryThrew = false
      entryError = undefined
      throw error
    }
  }

  function answerFromEngine(reply, beside) {
    enterThroughEngine(answerReply, reply, beside)
  }

  function deliverFromEngine(kind, text, buffer) {
    if (kind === 'c') deliverFromHost(kind, text, buffer)
    else enterThroughEngine(deliverFromHost, kind, text, buffer)
  }

  // Several events, channel messages and replies that came together: a kind character each in
  // `kinds`, then each one's text and bytes (undefined where none) as the arguments after
  // `stop`. They are read by index within the count, from the arguments, which no hook of the
  // page's array prototype sees. A listener that throws does not keep the rest from theirs.
  // Should the document stop being the page's top one meanwhile, the engine gives `stop` (an
  // empty array of its own) a length, and the rest goes nowhere.
  function deliverRunFromHost(kinds, stop, items) {
    const count = kinds.length
    let threw = false
    let firstError
    for (let i = 0; i < count && stop.length === 0; i += 1) {
      try {
        deliverFromHost(kinds[i], items[2 + 2 * i], items[3 + 2 * i])
      } catch (error) {
        if (!threw) firstError = error
        threw = true
      }
    }
    if (threw) throw firstError
  }

  // A run takes one entry, and what its listeners and the callers of its replies await runs
  // once it is all delivered.
  function deliverRunFromEngine(kinds, stop) {
    if (typeof kinds !== 'string' || arguments.length !== 2 + 2 * kinds.length) return
    enterThroughEngine(deliverRunFromHost, kinds, stop, arguments)
  }

  // The engine may hand the replies to calls made with answerFromEngine to the run function
  // instead, among the pushes they came with.
  if (directCall !== null) directCall(deliverFromEngine, deliverRunFromEngine, answerFromEngine)

  function postMessage(message) {
    if (useMessageEndpoint) {
      sendAsMessage(message)
    } else if (takesRawBody(message.payload)) {
      if (!sendBytesWithReply(message)) sendToCallEndpoint(message)
    } else {
      // Made once: a call that the reply transport does not take goes to the scheme with it.
      const payloadText = toJsonText(message.payload)
      if (
        !replyTransport ||
        message.cmd === channelFetchCommand ||
        !sendWithReply(message, payloadText)
      ) {
        sendToCallEndpoint(message, payloadText)
      }
    }
  }

  Object.defineProperty(bridge, 'postMessage', { value: postMessage })
})()
