// What a refused or failed call turns into. The host answers a failure with a text; the
// classes below sort the texts that a page can act on, and keep the text as the message.

/**
 * A refused or failed call. Every call can reject with NoBridgeError (outside the shell),
 * NotAllowedError (the permission set refuses it) or InvalidArgumentError (an argument of the
 * wrong type); the commands' doc comments name the failures particular to each.
 */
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

/** The shell does not offer the command: not on this platform, or not built in (image
 * decoding). */
export class UnavailableError extends TesvineError {}

/** What the call names or asks for does not exist: the window, web view, held resource or
 * folder, or the part of a path (parent, extension, base name). */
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

type Sorter = (command: string, reason: string) => TesvineError | null

const byText = (pattern: RegExp, make: (command: string, reason: string) => TesvineError): Sorter =>
  (command, reason) => (pattern.test(reason) ? make(command, reason) : null)

// The host's failure texts, most specific first.
const sorters: Sorter[] = [
  byText(/^Command .* not allowed by ACL$/, (c, r) => new NotAllowedError(c, r)),
  byText(/^(plugin .* not found|Command .* not found)$/, (c, r) => new UnknownCommandError(c, r)),
  (command, reason) => {
    const invalid = invalidArgs.exec(reason)
    return invalid ? new InvalidArgumentError(command, reason, invalid[1] ?? '') : null
  },
  // A channel argument that is no channel text: the host names no argument.
  byText(/^invalid channel value `/, (c, r) => new InvalidArgumentError(c, r, '')),
  byText(/^unexpected menu item kind$/, (c, r) => new InvalidArgumentError(c, r, 'kind')),
  byText(/^this platform does not offer the command /, (c, r) => new UnavailableError(c, r)),
  byText(/^\S+ is supported only when the host is built with /, (c, r) => new UnavailableError(c, r)),
  byText(/^(window|webview) not found$/, (c, r) => new NotFoundError(c, r)),
  byText(/^The resource id \d+ is invalid\.$/, (c, r) => new NotFoundError(c, r)),
  byText(/^unknown path$/, (c, r) => new NotFoundError(c, r)),
  byText(/^path does not have an? (parent|extension|basename)$/, (c, r) => new NotFoundError(c, r))
]

/** Sorts a failure of `command` into the class that says what went wrong. */
export function toTesvineError(command: string, reason: unknown): TesvineError {
  if (reason instanceof TesvineError) return reason
  if (typeof reason !== 'string') return new TesvineError(command, reason)
  for (const sort of sorters) {
    const sorted = sort(command, reason)
    if (sorted) return sorted
  }
  return new TesvineError(command, reason)
}
