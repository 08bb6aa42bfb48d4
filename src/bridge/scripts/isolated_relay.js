// Runs in the bridge's own script world of the top document, the only place where the
// host's message handler exists: page script lives in another world and child frames get
// no copy of this script, so every text the host receives comes from the top document.
//
// It takes the texts that `window.ipc.postMessage` hands over as events, and adds the
// invoke key, which exists in this world only as far as posted messages go, and the
// document's origin as this world reads it, on a line of its own in front: the host credits
// the message to that origin, never to the web view's URL, which already names the next
// document while it loads. Objects and functions here are out of the page's reach, so
// nothing below needs guarding against it.
//
// It also carries the message sender's calls to the handler that the host answers with a
// reply: each call goes out with the key and the document's origin as this world reads it
// (page script cannot change what `location` says here), and the reply goes back to the
// page world as an event holding one text.
;(function () {
  'use strict'

  const invokeKey = __RENDER_invoke_key__
  const relayEvent = __RENDER_relay_event__
  const handlerName = __RENDER_message_handler__
  const replyHandlerName = __RENDER_reply_handler__
  const callEvent = __RENDER_call_event__
  const answerEvent = __RENDER_answer_event__

  const keyField = '__TESVINE_INVOKE_KEY__'
  const handler = window.webkit.messageHandlers[handlerName]
  const post = handler.postMessage.bind(handler)
  const hasOwn = Function.prototype.call.bind(Object.prototype.hasOwnProperty)
  const keyMember = JSON.stringify(keyField) + ':' + JSON.stringify(invokeKey)

  // A text becomes a message only if it is one whole JSON object, so the key can only ever
  // be a member of its own: never spliced into a string the page left open, where a parser
  // error might quote it back to the page. A text that carries a key of its own is posted
  // as it is, for the host to judge.
  function relay(event) {
    const text = event.detail
    if (typeof text !== 'string') return
    let value
    try {
      value = JSON.parse(text)
    } catch (error) {
      return
    }
    if (typeof value !== 'object' || value === null || Array.isArray(value)) return
    const originLine = location.origin + '\n'
    if (hasOwn(value, keyField)) {
      post(originLine + text)
      return
    }
    // Parsing succeeded, so the text is JSON white space, "{", the members, "}".
    const members = text.trimStart().slice(1)
    post(originLine + '{' + keyMember + (Object.keys(value).length === 0 ? '}' : ',' + members))
  }

  // document.open() clears the window's listeners and runs this script again in the same
  // world; keeping one listener function for the world makes a second registration a no-op
  // where they were not cleared.
  if (!hasOwn(window, '__tesvineRelay')) {
    Object.defineProperty(window, '__tesvineRelay', { value: relay })
  }
  window.addEventListener(relayEvent, window.__tesvineRelay, true)

  const replyHandler = window.webkit.messageHandlers[replyHandlerName]
  if (!replyHandler) return
  const postForReply = replyHandler.postMessage.bind(replyHandler)
  const keyLine = invokeKey + '\n'

  // One event object carries every answer, so an answer allocates no event and no init
  // dictionary; an answer given while it is on its way takes an event of its own.
  const sharedAnswer = new CustomEvent(answerEvent)
  let sharedAnswerBusy = false
  // The engine holds a detail given to initCustomEvent only weakly, so the text the shared
  // event carries is kept here as long as the event holds it.
  let sharedAnswerDetail = null
  // A text longer than this is not left behind in the shared event after its answer.
  const keptDetailLimit = 1 << 16

  function answer(reply) {
    if (typeof reply !== 'string' || reply === '') return
    if (sharedAnswerBusy) {
      document.dispatchEvent(new CustomEvent(answerEvent, { detail: reply }))
      return
    }
    sharedAnswerDetail = reply
    sharedAnswer.initCustomEvent(answerEvent, false, false, reply)
    sharedAnswerBusy = true
    try {
      document.dispatchEvent(sharedAnswer)
    } finally {
      sharedAnswerBusy = false
      if (reply.length > keptDetailLimit) {
        sharedAnswer.initCustomEvent(answerEvent, false, false, null)
        sharedAnswerDetail = null
      }
    }
  }

  // The host's reply text comes as the rejection's message, which the engine passes on
  // without the serialisation a reply value costs. An empty one is no answer: the host
  // leaves a call unanswered only when its web view went or the call's key was wrong, and
  // then the page has nothing to wait for.
  function answerFromRejection(reason) {
    answer(typeof reason === 'string' ? reason : reason && reason.message)
  }

  // Calling preventDefault tells the sender, through dispatchEvent's result, that the call
  // was taken; a document without this world sends over the scheme instead.
  function relayCall(event) {
    const text = event.detail
    if (typeof text !== 'string') return
    event.preventDefault()
    postForReply(keyLine + location.origin + '\n' + text).then(answer, answerFromRejection)
  }

  if (!hasOwn(window, '__tesvineCallRelay')) {
    Object.defineProperty(window, '__tesvineCallRelay', { value: relayCall })
  }
  window.addEventListener(callEvent, window.__tesvineCallRelay, true)
})()
