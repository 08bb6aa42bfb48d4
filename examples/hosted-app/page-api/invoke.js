// The one way in to the host: the bridge object the shell puts into every document.
import { NoBridgeError, toTesvineError } from './errors.js';
/** Whether the page runs inside the Tesvine shell. */
export function inShell() {
    const scope = globalThis;
    return scope.isTesvine === true && findBridge() !== null;
}
/** The shell's bridge, or null outside the shell. */
export function findBridge() {
    const bridge = globalThis.__TESVINE_INTERNALS__;
    if (!bridge || typeof bridge.invoke !== 'function' || typeof bridge.transformCallback !== 'function') {
        return null;
    }
    return bridge;
}
/** The shell's bridge; throws NoBridgeError outside the shell. */
export function bridge(command = 'the bridge') {
    const found = findBridge();
    if (!found)
        throw new NoBridgeError(command);
    return found;
}
/** Calls `command` with its arguments; a failure comes back as a TesvineError. */
export async function invoke(command, args) {
    const host = bridge(command);
    try {
        return (await host.invoke(command, args));
    }
    catch (reason) {
        throw toTesvineError(command, reason);
    }
}
/** Calls a command that answers nothing; resolves once the host has done it. */
export async function invokeForEffect(command, args) {
    await invoke(command, args);
}
