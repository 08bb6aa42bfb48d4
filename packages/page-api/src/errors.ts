// What a refused or failed call turns into. The host answers a failure with a text; the
// classes below sort the texts that a page can act on, and keep the text as the message.

export class TesvineError extends Error {
  /** The command key of the call, "plugin:<group>|<command>". */
  readonly command: string
  /** What the host answered, as it answered it (as a rule a text). */
  readonly reason: unknown

  constructor(command: string, reason: unknown, message: string = describe(reason)) {
    super(message)
    this.name = new.target.name
    this.command = command
    this.reason = reason
  }
}

/** The page runs outside the Tesvine shell: there is no bridge to call. */
export class NoBridgeError extends TesvineError {
  constructor(command: string) {
    super(command, null, `not inside the Tesvine shell: ${command} has no host to go to`)
  }
}

/** The permission set does not let this page call the command. */
export class NotAllowedError extends TesvineError {}

/** The host has no such command group or command. */
export class UnknownCommandError extends TesvineError {}

/** An argument was missing or of the wrong type; `argument` names it. */
export class InvalidArgumentError extends TesvineError {
  readonly argument: string
  constructor(command: string, reason: string, argument: string) {
    super(command, reason)
    this.argument = argument
  }
}

/** The platform the shell runs on does not offer the command. */
export class UnavailableError extends TesvineError {}

/** The window, web view or held resource that the call names does not exist. */
export class NotFoundError extends TesvineError {}

function describe(reason: unknown): string {
  if (typeof reason === 'string') return reason
  if (reason instanceof Error) return reason.message
  try {
    return JSON.stringify(reason) ?? String(reason)
  } catch {
    return String(reason)
  }
}

const invalidArgs = /^invalid args `([^`]+)` for command `[^`]*`: /

/** Sorts a failure of `command` into the class that says what went wrong. */
export function toTesvineError(command: string, reason: unknown): TesvineError {
  if (reason instanceof TesvineError) return reason
  if (typeof reason !== 'string') return new TesvineError(command, reason)
  if (/^Command .* not allowed by ACL$/.test(reason)) return new NotAllowedError(command, reason)
  if (/^(plugin .* not found|Command .* not found)$/.test(reason)) {
    return new UnknownCommandError(command, reason)
  }
  const invalid = invalidArgs.exec(reason)
  if (invalid) return new InvalidArgumentError(command, reason, invalid[1] ?? '')
  if (reason.startsWith('this platform does not offer the command')) {
    return new UnavailableError(command, reason)
  }
  if (/^(window|webview) not found$/.test(reason) || /^The resource id \d+ is invalid\.$/.test(reason)) {
    return new NotFoundError(command, reason)
  }
  return new TesvineError(command, reason)
}
