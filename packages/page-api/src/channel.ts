// A channel: a callback the host may call many times, with messages numbered in the order
// the host sent them. Passed as a command argument (a menu's item handler); large messages
// the host parks and the bridge fetches, so one may overtake another: the channel hands
// them on in the host's order.

import { NoBridgeError } from './errors.js'
import { findBridge } from './invoke.js'
import type { Bridge } from './invoke.js'

const serializationHook = '__TESVINE_TO_IPC_KEY__'
const channelPrefix = '__CHANNEL__:'

interface Indexed {
  message: unknown
  index: number
}

function isIndexed(data: unknown): data is Indexed {
  return typeof data === 'object' && data !== null && 'index' in data &&
    typeof (data as { index: unknown }).index === 'number'
}

export class Channel<T = unknown> {
  onmessage: (message: T) => void
  #id: number | null = null
  #host: Bridge | null = null
  #next = 0
  #waiting = new Map<number, T>()

  // Outside the shell nothing is registered here: like every other call, the first use
  // fails instead (a command given the channel rejects with NoBridgeError).
  constructor(onmessage: (message: T) => void = () => {}) {
    this.onmessage = onmessage
    this.#register()
  }

  /** The callback number the host sends to; throws NoBridgeError outside the shell. */
  get id(): number {
    const id = this.#register()
    if (id === null) throw new NoBridgeError('a channel')
    return id
  }

  #register(): number | null {
    if (this.#id !== null) return this.#id
    const host = findBridge()
    if (!host) return null
    this.#host = host
    this.#id = host.transformCallback((data: unknown) => this.#receive(data), false)
    return this.#id
  }

  // The host sends each message as the menu or command promised; the channel's type
  // parameter is that promise.
  #receive(data: unknown): void {
    if (!isIndexed(data)) {
      this.onmessage(data as T)
      return
    }
    this.#waiting.set(data.index, data.message as T)
    for (let message = this.#waiting.get(this.#next); this.#waiting.has(this.#next);
      message = this.#waiting.get(this.#next)) {
      this.#waiting.delete(this.#next)
      this.#next += 1
      this.onmessage(message as T)
    }
  }

  /** Stops delivery: later messages are dropped by the bridge. */
  close(): void {
    if (this.#id !== null) this.#host?.unregisterCallback(this.#id)
  }

  /** How the bridge writes the channel into a call's arguments. */
  [serializationHook](): string {
    return `${channelPrefix}${this.id}`
  }

  toJSON(): string {
    return `${channelPrefix}${this.id}`
  }
}
