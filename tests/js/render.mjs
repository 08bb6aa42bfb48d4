// Renders the page scripts the way the host does, in the order a document receives them.
import { readFileSync } from 'node:fs'

const bridgeDir = new URL('../../src/bridge/scripts/', import.meta.url)
const groupDir = (group) => new URL(`../../src/commands/${group}/`, import.meta.url)

const parsed = (value) => `JSON.parse('${JSON.stringify(value).replace(/[\\']/g, '\\$&')}')`

function render(name, values = {}, dir = bridgeDir) {
  const text = readFileSync(new URL(`${name}.js`, dir), 'utf8')
  return text.replace(/__RENDER_(\w+?)__/g, (_, key) => {
    if (!(key in values)) throw new Error(`${name}.js: no value for ${key}`)
    return values[key]
  })
}

export function renderScripts({
  osName = 'linux',
  protocolScheme = 'http',
  invokeKey = 'k3y-0f-the+process!?',
  freezePrototypes = false,
  windowLabel = 'main',
  webviewLabel = 'main',
  maxPostedBytes = 64 * 1024 * 1024
} = {}) {
  const windows = osName === 'windows'
  return [
    render('bootstrap'),
    render('message_sender', {
      invoke_key: parsed(invokeKey),
      key_in_posted_text: osName === 'linux' ? 'false' : 'true',
      reply_events:
        osName === 'linux' ? parsed({ call: callEvent, answer: answerEvent, direct: directCall }) : 'null',
      channel_fetch_command: parsed('plugin:__TESVINE_CHANNEL__|fetch'),
      max_posted_bytes: parsed(maxPostedBytes)
    }),
    render('metadata', {
      window_label: JSON.stringify(windowLabel),
      webview_label: JSON.stringify(webviewLabel)
    }),
    render('bundle', {
      freeze_prototype: freezePrototypes ? 'Object.freeze(Object.prototype)' : '',
      os_name: parsed(osName),
      protocol_scheme: parsed(protocolScheme),
      pattern: parsed({ pattern: 'brownfield' })
    }),
    render(
      'path_group',
      { sep: parsed(windows ? '\\' : '/'), delimiter: parsed(windows ? ';' : ':') },
      groupDir('path')
    ),
    render('event_group', {}, groupDir('event')),
    render('window_group', { os_name: parsed(osName) }, groupDir('window'))
  ]
}

export const relayEvent = 'tesvine-ipc-relay'
export const callEvent = 'tesvine-ipc-call'
export const answerEvent = 'tesvine-ipc-answer'
export const directCall = '__TESVINE_DIRECT_CALL__'

// Where the message handler lives only in the bridge's own script world (Linux): the main
// world's message primitive, and the script of that world.
export function renderRelayScripts({ invokeKey = 'k3y-0f-the+process!?' } = {}) {
  return {
    primitive: render('message_relay', { relay_event: parsed(relayEvent) }),
    isolated: render('isolated_relay', {
      invoke_key: parsed(invokeKey),
      relay_event: parsed(relayEvent),
      message_handler: parsed('ipc'),
      reply_handler: parsed('ipcReply'),
      call_event: parsed(callEvent),
      answer_event: parsed(answerEvent)
    })
  }
}
