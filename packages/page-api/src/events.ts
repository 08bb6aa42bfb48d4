// Listening for events, the host's own and those pages emit, with typed payloads for the
// built-in ones.

import { InvalidArgumentError } from './errors.js'
import { builtInEventNames, builtInEventPrefix, events as commands } from './generated.js'
import type { BuiltInEvents, EventScope } from './generated.js'
import { bridge } from './invoke.js'

/** What a listener hears: the event data the host delivers. */
export interface EventData<T> {
  /** The event's name. */
  event: string
  /** The listener's number, as `listen` registered it. */
  id: number
  payload: T
}

/**
 * The name a call accepts for `K`: a name with the built-in prefix must be one of the
 * built-in names (a misspelt one would silently never be heard, and a misspelt
 * close-requested would keep no window open); any other name is the page's own.
 */
export type EventName<K extends string> =
  K extends `${typeof builtInEventPrefix}${string}` ? keyof BuiltInEvents : K
export type PayloadOf<K extends string> = K extends keyof BuiltInEvents ? BuiltInEvents[K] : unknown
export type UnlistenFn = () => Promise<void>

export interface ListenOptions {
  /** Whose events to hear: a target, or a label (a window, web view or both by that
   * label). Without it, events for every target. */
  target?: EventScope | string
}

function toScope(target: ListenOptions['target']): EventScope {
  if (target === undefined) return { kind: 'Any' }
  if (typeof target === 'string') return { kind: 'AnyLabel', label: target }
  return target
}

const builtIn: ReadonlySet<string> = new Set(builtInEventNames)

// The same rule as EventName, for pages without the compiler.
function checkName(command: string, name: string): void {
  if (name.startsWith(builtInEventPrefix) && !builtIn.has(name)) {
    throw new InvalidArgumentError(command,
      `${name} is not a built-in event name, and other names may not begin with ${builtInEventPrefix}`,
      'event')
  }
}

interface EventInternals {
  unregisterListener(event: string, eventId: number): void
}

/** Calls `handler` for each `name` event until the returned function is called. */
export async function listen<K extends string>(
  name: EventName<K>,
  handler: (event: EventData<PayloadOf<K>>) => void,
  options: ListenOptions = {}
): Promise<UnlistenFn> {
  const command = 'plugin:event|listen'
  checkName(command, name)
  const host = bridge(command)
  // The host delivers event data of this name, whose payload BuiltInEvents describes.
  const handlerId = host.transformCallback((data) => handler(data as EventData<PayloadOf<K>>))
  let eventId: number
  try {
    eventId = await commands.listen({ event: name, target: toScope(options.target), handler: handlerId })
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
export async function once<K extends string>(
  name: EventName<K>,
  handler: (event: EventData<PayloadOf<K>>) => void,
  options: ListenOptions = {}
): Promise<UnlistenFn> {
  let unlisten: UnlistenFn | null = null
  let heard = false
  const stop = await listen<K>(name, (event) => {
    if (heard) return
    heard = true
    handler(event)
    void (unlisten ?? stop)()
  }, options)
  unlisten = stop
  return stop
}

/** Sends an event to every listener. */
export async function emit<K extends string>(name: EventName<K>, payload?: PayloadOf<K>): Promise<void> {
  checkName('plugin:event|emit', name)
  await commands.emit({ event: name, payload })
}

/** Sends an event to the listeners of one target (a label means any target of that label). */
export async function emitTo<K extends string>(
  target: EventScope | string,
  name: EventName<K>,
  payload?: PayloadOf<K>
): Promise<void> {
  checkName('plugin:event|emit_to', name)
  await commands.emitTo({ target: toScope(target), event: name, payload })
}
