// The one way in to the host: the bridge object the shell puts into every document.

import { NoBridgeError, toTesvineError } from './errors.js'

/** The members of the shell's bridge object that the typed API uses. */
export interface Bridge {
  invoke(command: string, payload?: unknown, options?: unknown): Promise<unknown>
  /** Registers `callback` under a new number; the host's message reaches it as sent, so its
   * shape is for the caller to check. */
  transformCallback(callback: (data: unknown) => unknown, once?: boolean): number
  unregisterCallback(id: number): void
}

/** Whether the page runs inside the Tesvine shell. */
export function inShell(): boolean {
  const scope = globalThis as { isTesvine?: unknown }
  return scope.isTesvine === true && findBridge() !== null
}

/** The shell's bridge, or null outside the shell. */
export function findBridge(): Bridge | null {
  const bridge = (globalThis as { __TESVINE_INTERNALS__?: Partial<Bridge> }).__TESVINE_INTERNALS__
  if (!bridge || typeof bridge.invoke !== 'function' || typeof bridge.transformCallback !== 'function') {
    return null
  }
  return bridge as Bridge
}

/** The shell's bridge; throws NoBridgeError outside the shell. */
export function bridge(command = 'the bridge'): Bridge {
  const found = findBridge()
  if (!found) throw new NoBridgeError(command)
  return found
}

/** Calls `command` with its arguments; a failure comes back as a TesvineError. */
export async function invoke<T>(command: string, args: object): Promise<T> {
  const host = bridge(command)
  try {
    return (await host.invoke(command, args)) as T
  } catch (reason) {
    throw toTesvineError(command, reason)
  }
}

/** Calls a command that answers nothing; resolves once the host has done it. */
export async function invokeForEffect(command: string, args: object): Promise<void> {
  await invoke<null>(command, args)
}
