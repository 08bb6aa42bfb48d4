// Listening for events, the host's own and those pages emit, with typed payloads for the
// built-in ones.

import { event as commands } from './generated.js'
import type { BuiltInEvents, EventTarget } from './generated.js'
import { bridge } from './invoke.js'

export interface Event<T> {
  /** The event's name. */
  event: string
  /** The listener's number, as `listen` registered it. */
  id: number
  payload: T
}

/** A built-in event name, or any other event name a page uses. */
export type EventName = keyof BuiltInEvents | (string & {})
export type PayloadOf<K extends string> = K extends keyof BuiltInEvents ? BuiltInEvents[K] : unknown
export type UnlistenFn = () => Promise<void>

export interface ListenOptions {
  /** Whose events to hear: a target, or a label (a window, web view or both by that
   * label). Without it, events for every target. */
  target?: EventTarget | string
}

function toTarget(target: ListenOptions['target']): EventTarget {
  if (target === undefined) return { kind: 'Any' }
  if (typeof target === 'string') return { kind: 'AnyLabel', label: target }
  return target
}

interface EventInternals {
  unregisterListener(event: string, eventId: number): void
}

/** Calls `handler` for each `name` event until the returned function is called. */
export async function listen<K extends EventName>(
  name: K,
  handler: (event: Event<PayloadOf<K>>) => void,
  options: ListenOptions = {}
): Promise<UnlistenFn> {
  const host = bridge('plugin:event|listen')
  const handlerId = host.transformCallback(handler)
  let eventId: number
  try {
    eventId = await commands.listen({ event: name, target: toTarget(options.target), handler: handlerId })
  } catch (error) {
    host.unregisterCallback(handlerId)
    throw error
  }
  let done = false
  return async () => {
    if (done) return
    done = true
    const internals = (globalThis as { __TESVINE_EVENT_PLUGIN_INTERNALS__?: EventInternals })
      .__TESVINE_EVENT_PLUGIN_INTERNALS__
    internals?.unregisterListener(name, eventId)
    host.unregisterCallback(handlerId)
    await commands.unlisten({ event: name, eventId })
  }
}

/** Like `listen`, for the first event only. */
export async function once<K extends EventName>(
  name: K,
  handler: (event: Event<PayloadOf<K>>) => void,
  options: ListenOptions = {}
): Promise<UnlistenFn> {
  let unlisten: UnlistenFn | null = null
  let heard = false
  const stop = await listen(name, (event) => {
    if (heard) return
    heard = true
    handler(event)
    void (unlisten ?? stop)()
  }, options)
  unlisten = stop
  return stop
}

/** Sends an event to every listener. */
export function emit<K extends EventName>(name: K, payload?: PayloadOf<K>): Promise<null> {
  return commands.emit({ event: name, payload })
}

/** Sends an event to the listeners of one target (a label means any target of that label). */
export function emitTo<K extends EventName>(
  target: EventTarget | string,
  name: K,
  payload?: PayloadOf<K>
): Promise<null> {
  return commands.emitTo({ target: toTarget(target), event: name, payload })
}
