/*
 * Answers the page's path commands by checking the arguments, picking Windows or POSIX rules and
 * passing the work to the path functions. Those functions work on text alone; what depends on the
 * machine, such as the current directory and the folder locations, is gathered here and passed in.
 * Each recognised command resolves its call exactly once, with a value or an error, before the
 * handler returns.
 */
#include "commands/path/path_group.h"

#include <filesystem>
#include <system_error>

#include "bridge/arguments.h"
#include "bridge/script_rendering.h"
#include "command_scripts_data.h"
#include "commands/path/known_folders.h"
#include "commands/path/windows_path.h"
#include "commands/path/xdg_folders.h"
#include "context/application_context.h"
#include "host/app_core.h"

namespace tesvine::commands {
namespace {

using bridge::CallAnswer;
using path::PathStyle;

CallAnswer textAnswer(const Result<std::string>& result) {
  return result ? CallAnswer::value(*result) : CallAnswer::error(result.error());
}

// Uses the error-code form so that a failure, such as a deleted current directory, becomes an
// error result instead of an exception.
Result<std::string> currentDirectory() {
  std::error_code error;
  std::filesystem::path current = std::filesystem::current_path(error);
  if (error) return Error{error.message()};
  return path::utf8Text(current);
}

// Combines a numbered folder with an optional subpath. On Windows, 17 with "a.txt" gives the local
// application data folder, then the application identifier, "logs" and "a.txt".
CallAnswer resolveDirectory(AppCore& core, PathStyle style, const bridge::Arguments& args) {
  auto directory = args.required<std::int64_t>("directory");
  if (!directory) return CallAnswer::error(directory.error());
  auto subpath = args.optional<std::string>("path");
  if (!subpath) return CallAnswer::error(subpath.error());
  std::optional<std::string_view> joined;
  // This only views the text held by `subpath`, which must stay alive until the call below
  // returns.
  if (*subpath) joined = **subpath;
  const std::string& identifier = core.context().configuration.identifier;
  const platform::OperatingSystem& system = core.platform().operatingSystem();
  if (style == PathStyle::Windows) {
    return textAnswer(path::resolveDirectory(style, *directory, joined, identifier,
                                             path::windowsFolderLookup(system)));
  }
  // Stays empty when the system cannot name the executable, so the other folders can still be
  // looked up.
  std::optional<std::string> executableFolder;
  if (auto executable = system.executablePath()) {
    executableFolder = path::utf8Text(executable->parent_path());
  }
  const path::XdgSources sources = path::systemXdgSources(std::move(executableFolder));
  // The number is translated by the Linux table here, while the Windows branch passes it on raw
  // for the resolver's own table. Capturing `sources` by reference is fine because the lookup is
  // called only during this call.
  return textAnswer(path::resolveDirectory(
      style, path::linuxDirectoryTarget(*directory), joined, identifier,
      [&sources](path::KnownFolder folder) { return path::linuxFolder(folder, sources); }));
}

}  // namespace

std::string PathGroup::initScript(const bridge::ScriptEnvironment& environment) const {
  // The same test as in handle, so the separator the script is given agrees with the style the
  // commands use.
  const bool windows = environment.osName == "windows";
  return bridge::renderTemplate(
      bridge::scriptText(embedded::script_path_group),
      {{"__RENDER_sep__", bridge::parsedValue(windows ? "\\" : "/")},
       {"__RENDER_delimiter__", bridge::parsedValue(windows ? ";" : ":")}});
}

bool PathGroup::handle(AppCore& core, bridge::Invocation invocation) {
  const PathStyle style =
      core.platform().osName() == "windows" ? PathStyle::Windows : PathStyle::Posix;
  const bridge::Arguments args(invocation);
  const std::string& command = invocation.command;
  const bridge::Resolver& resolver = invocation.resolver;

  if (command == "resolve_directory") {
    resolver.resolve(resolveDirectory(core, style, args));
  } else if (command == "resolve" || command == "join") {
    auto paths = args.required<std::vector<std::string>>("paths");
    if (!paths) {
      resolver.resolve(CallAnswer::error(paths.error()));
    } else if (command == "resolve") {
      // A failed read of the current directory is passed along as a result; path::resolve turns it
      // into the error the page sees, even when the given paths are absolute.
      resolver.resolve(textAnswer(path::resolve(style, *paths, currentDirectory())));
    } else {
      // Joining never consults the current directory: "a", ".." and "b" give "b", and no parts at
      // all give ".".
      resolver.resolve(CallAnswer::value(path::join(style, *paths)));
    }
  } else if (command == "normalize" || command == "dirname" || command == "extname" ||
             command == "basename" || command == "is_absolute") {
    auto text = args.required<std::string>("path");
    if (!text) {
      resolver.resolve(CallAnswer::error(text.error()));
    } else if (command == "normalize") {
      resolver.resolve(CallAnswer::value(path::normalize(style, *text)));
    } else if (command == "dirname") {
      resolver.resolve(textAnswer(path::dirname(style, *text)));
    } else if (command == "extname") {
      resolver.resolve(textAnswer(path::extname(style, *text)));
    } else if (command == "is_absolute") {
      resolver.resolve(CallAnswer::value(path::isAbsolute(style, *text)));
    } else {
      auto ext = args.optional<std::string>("ext");
      if (!ext) {
        resolver.resolve(CallAnswer::error(ext.error()));
      } else {
        // Without `ext` the whole name is kept; with ".txt", "docs/a.txt" gives "a". The view
        // points into `ext`, which outlives the call.
        std::optional<std::string_view> cut;
        if (*ext) cut = **ext;
        resolver.resolve(textAnswer(path::basename(style, *text, cut)));
      }
    }
  } else {
    // An unknown command is reported to the caller with its resolver unused, so no answer has been
    // sent for it.
    return false;
  }
  return true;
}

}  // namespace tesvine::commands
