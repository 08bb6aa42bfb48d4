/*
 * Shows the downloads of the followed web contexts as rows in one window, where the user can
 * cancel them, open the file or show its folder. A context's start signal makes a Row, whose
 * address then goes to every handler of that download and its buttons. The destination is decided
 * first, progress updates the row, and failure or completion ends it. Rows and window are never
 * freed, which is what lets handlers and dialogs keep plain pointers to them. A separate function
 * turns responses the engine cannot display into downloads.
 */
#include "platform/gtk/downloads/downloads.h"

#include <gio/gio.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/download_name.h"
#include "platform/gtk/downloads/runnable_download.h"
#include "platform/gtk/glib/glib_signals.h"

namespace tesvine::platform::gtk {
namespace signal {
// Each of these types ties a signal's name to its emitter, return type and extra arguments; a
// handler such as onStarted takes the emitter, those arguments and the data pointer.
struct DownloadStarted : SignalOf<WebKitWebContext, void, WebKitDownload*> {
  static constexpr const char* kName = "download-started";
};
struct DecideDestination : SignalOf<WebKitDownload, gboolean, const gchar*> {
  static constexpr const char* kName = "decide-destination";
};
struct DownloadFailed : SignalOf<WebKitDownload, void, GError*> {
  static constexpr const char* kName = "failed";
};
struct DownloadFinished : SignalOf<WebKitDownload, void> {
  static constexpr const char* kName = "finished";
};
struct Clicked : SignalOf<GtkButton, void> {
  static constexpr const char* kName = "clicked";
};
}  // namespace signal

namespace {

// GLib returns null when no download folder is configured. That case, and a path that is not
// absolute, falls back to Downloads in the home directory.
std::filesystem::path downloadFolder() {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (folder && folder[0] == '/') return folder;
  return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

// A path that cannot be examined, for example for lack of permission, counts as taken, so only a
// name known to be absent is offered as free.
bool nameTaken(const std::filesystem::path& path) {
  std::error_code error;
  // A dangling link counts: the engine would write through it.
  return std::filesystem::symlink_status(path, error).type() !=
             std::filesystem::file_type::not_found ||
         (error && error != std::errc::no_such_file_or_directory);
}

// The fraction is cut, not rounded: 0.996 gives "99 %", so "100 %" appears only at 1.0.
std::string percent(double fraction) {
  return std::to_string(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100.0)) + " %";
}

class Shelf;

// One download and its row in the window.
struct Row {
  Shelf* shelf = nullptr;
  // The row's own reference, so that cancelling works on a live object however late the button is
  // pressed.
  GObjectRef<WebKitDownload> download;
  // Empty until decideDestination has picked a name; from then on it also reserves that name
  // against other downloads.
  std::filesystem::path destination;
  std::string failure;  // set when the host itself gives up on the download
  // Set on failure and on completion. It stops late progress from overwriting the final status and
  // releases the reserved name.
  bool ended = false;
  // The widgets belong to their containers in the window, which is hidden but not destroyed on
  // closing, so these plain pointers stay valid.
  GtkWidget* name = nullptr;
  GtkWidget* progress = nullptr;
  GtkWidget* status = nullptr;
  GtkWidget* cancel = nullptr;
  GtkWidget* open = nullptr;
  GtkWidget* showFolder = nullptr;
  SignalConnections signals;
};

class Shelf {
 public:
  // Lives as long as the process: downloads outlast the web views that started them.
  static Shelf& instance(GtkEventLoop& loop) {
    // Created on the first call, whose loop it keeps; the loop passed by later calls is not used.
    static Shelf* shelf = new Shelf(loop);
    return *shelf;
  }

  void follow(WebKitWebContext* context) {
    // A context followed twice would be connected twice and show two rows for each download.
    if (!contexts_.insert(context).second) return;
    contextSignals_.connect<signal::DownloadStarted>(context, &Shelf::onStarted, this);
  }

 private:
  explicit Shelf(GtkEventLoop& loop) : loop_(loop) {}

  static void onStarted(WebKitWebContext*, WebKitDownload* download, gpointer self) {
    auto* shelf = static_cast<Shelf*>(self);
    shelf->loop_.guard([&] { shelf->add(download); });
  }

  // The row is built before the signals are connected, since three of them come from its buttons.
  // Everything is connected while "download-started" is still being handled, so the later signals
  // of this download find their handlers in place.
  void add(WebKitDownload* download) {
    auto row = std::make_unique<Row>();
    row->shelf = this;
    row->download = GObjectRef<WebKitDownload>::retain(download);
    buildRow(*row);
    row->signals.connect<signal::DecideDestination>(download, &Shelf::onDecideDestination,
                                                    row.get());
    row->signals.connect<signal::Notify>(G_OBJECT(download), "estimated-progress",
                                         &Shelf::onProgress, row.get());
    row->signals.connect<signal::DownloadFailed>(download, &Shelf::onFailed, row.get());
    row->signals.connect<signal::DownloadFinished>(download, &Shelf::onFinished, row.get());
    row->signals.connect<signal::Clicked>(GTK_BUTTON(row->cancel), &Shelf::onCancel, row.get());
    row->signals.connect<signal::Clicked>(GTK_BUTTON(row->open), &Shelf::onOpen, row.get());
    row->signals.connect<signal::Clicked>(GTK_BUTTON(row->showFolder), &Shelf::onShowFolder,
                                          row.get());
    // Only the pointer moves; the Row keeps its address, which the handlers connected above hold.
    rows_.push_back(std::move(row));
    present(download);
  }

  void ensureWindow() {
    if (window_) return;
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), "Downloads");
    gtk_window_set_default_size(GTK_WINDOW(window_), 460, 160);
    gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_DIALOG);
    auto* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    // No sideways scrolling: the labels have to shorten or wrap to fit the width, and only the
    // list of rows scrolls.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    list_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(list_), 12);
    gtk_container_add(GTK_CONTAINER(scroller), list_);
    gtk_container_add(GTK_CONTAINER(window_), scroller);
    // The contents are shown here, because present() later shows the window widget alone.
    gtk_widget_show_all(scroller);
    // Closing only hides it: the downloads go on and the next one shows it again.
    windowSignals_.connect<signal::DeleteEvent>(window_, &Shelf::onDelete, this);
  }

  void buildRow(Row& row) {
    ensureWindow();
    auto* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    row.name = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(row.name), 0);
    gtk_label_set_ellipsize(GTK_LABEL(row.name), PANGO_ELLIPSIZE_MIDDLE);
    WebKitURIRequest* request = webkit_download_get_request(row.download.get());
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    // The address stands in as the name until decideDestination knows the file's name.
    setName(row, uri ? uri : "");
    row.progress = gtk_progress_bar_new();
    row.status = gtk_label_new("Starting…");
    gtk_label_set_xalign(GTK_LABEL(row.status), 0);
    gtk_label_set_line_wrap(GTK_LABEL(row.status), TRUE);
    // A long path is one word: broken anywhere, it cannot widen the window past the screen.
    gtk_label_set_line_wrap_mode(GTK_LABEL(row.status), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_selectable(GTK_LABEL(row.status), TRUE);
    auto* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
    gtk_box_set_spacing(GTK_BOX(buttons), 6);
    row.cancel = gtk_button_new_with_mnemonic("_Cancel");
    row.open = gtk_button_new_with_mnemonic("_Open");
    row.showFolder = gtk_button_new_with_mnemonic("_Show in folder");
    for (GtkWidget* button : {row.cancel, row.open, row.showFolder}) {
      gtk_container_add(GTK_CONTAINER(buttons), button);
    }
    for (GtkWidget* part : {row.name, row.progress, row.status, buttons}) {
      gtk_container_add(GTK_CONTAINER(box), part);
    }
    gtk_box_pack_start(GTK_BOX(list_), box, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(list_), box, 0);  // the newest on top
    gtk_widget_show_all(box);
    // show_all has just revealed every button; these two stay hidden until onFinished, as there is
    // no complete file to open yet.
    gtk_widget_hide(row.open);
    gtk_widget_hide(row.showFolder);
  }

  // Shortened in the middle when it does not fit; the whole name in its tooltip.
  static void setName(Row& row, const std::string& name) {
    // The name comes from an address or a server, so it is escaped: a bare ampersand in it would
    // make the markup invalid and the label would not show it.
    GOwned<char> markup(g_markup_printf_escaped("<b>%s</b>", name.c_str()));
    gtk_label_set_markup(GTK_LABEL(row.name), markup.get());
    gtk_widget_set_tooltip_text(row.name, name.c_str());
  }

  void present(WebKitDownload* download) {
    WebKitWebView* view = webkit_download_get_web_view(download);
    GtkWidget* top = view ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
    // The view is null for a download that no view started. For a view outside any window, GTK
    // returns the topmost widget it finds, which need not be a window, hence the second test; the
    // last keeps the window from becoming its own parent.
    if (top && gtk_widget_is_toplevel(top) && top != window_) {
      gtk_window_set_transient_for(GTK_WINDOW(window_), GTK_WINDOW(top));
    }
    // Not show_all: each row shows only the buttons that fit its state.
    gtk_widget_show(window_);
    gtk_window_present(GTK_WINDOW(window_));
  }

  static gboolean onDelete(GtkWidget* window, GdkEvent*, gpointer) {
    gtk_widget_hide(window);
    // TRUE stops GTK's default handling, which would destroy the window and leave window_, list_
    // and the rows' widgets dangling.
    return TRUE;
  }

  // The host gives up on a download: the reason stays, the engine's own note of the
  // cancellation does not replace it.
  static void giveUp(Row& row, std::string reason) {
    // The reason is stored before the cancel, so that onFailed finds it however soon the engine
    // reports the cancellation.
    row.failure = std::move(reason);
    webkit_download_cancel(row.download.get());
  }

  static gboolean onDecideDestination(WebKitDownload* download, const gchar* suggested,
                                      gpointer data) {
    auto* row = static_cast<Row*>(data);
    row->shelf->loop_.guard([&] { row->shelf->decideDestination(*row, download, suggested); });
    // TRUE tells the engine that the destination has been dealt with, also when the download was
    // given up, so its default handler does not choose one.
    return TRUE;
  }

  void decideDestination(Row& row, WebKitDownload* download, const gchar* suggested) {
    const std::filesystem::path folder = downloadFolder();
    std::error_code error;
    // An existing folder is no error here, so only a real failure to provide one ends the
    // download.
    std::filesystem::create_directories(folder, error);
    if (error) {
      giveUp(row, "Download failed: cannot create the folder " + folder.string() + ": " +
                      error.message());
      return;
    }
    // Names other downloads have chosen count as taken before their files exist.
    const auto taken = [this](const std::filesystem::path& path) {
      // If two downloads both suggest "a.pdf" and the first has chosen it but written nothing, the
      // second finds it taken. Ended rows are skipped: a finished file is found on disk, and a
      // failed download no longer needs its name. The row being decided does not block itself, as
      // its destination is still empty.
      return nameTaken(path) || std::any_of(rows_.begin(), rows_.end(), [&](const auto& other) {
               return !other->ended && other->destination == path;
             });
    };
    auto path = freeDownloadPath(folder, suggested ? suggested : "", taken);
    if (!path) {
      giveUp(row, "Download failed: no free file name in " + folder.string());
      return;
    }
    // Recorded in the same step as the choice, so the next download to decide already sees this
    // name as reserved.
    row.destination = *path;
    setName(row, path->filename().string());
    // Should the name be taken after all, the download fails rather than replace a file.
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, path->c_str());
    gtk_label_set_text(GTK_LABEL(row.status), ("Saving to " + folder.string()).c_str());
  }

  static void onProgress(GObject* download, GParamSpec*, gpointer data) {
    auto* row = static_cast<Row*>(data);
    if (row->ended) return;
    const double fraction = webkit_download_get_estimated_progress(WEBKIT_DOWNLOAD(download));
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(row->progress), fraction);
    const std::string text = "Downloading… " + percent(fraction);
    gtk_label_set_text(GTK_LABEL(row->status), text.c_str());
  }

  static void onFailed(WebKitDownload*, GError* error, gpointer data) {
    auto* row = static_cast<Row*>(data);
    row->ended = true;
    // A reason left by giveUp comes first; otherwise a cancellation by the user is told apart from
    // a real error, whose message is shown.
    std::string text = row->failure;
    if (text.empty()) {
      const bool cancelled =
          g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
      text = cancelled ? "Cancelled"
                       : std::string("Download failed: ") + (error ? error->message : "unknown");
      // Stored even for a plain cancellation: the engine emits "finished" after "failed" too, and
      // a non-empty failure is how onFinished knows not to report a saved file.
      row->failure = text;
    }
    gtk_label_set_text(GTK_LABEL(row->status), text.c_str());
    gtk_widget_hide(row->cancel);
  }

  static void onFinished(WebKitDownload*, gpointer data) {
    auto* row = static_cast<Row*>(data);
    row->ended = true;
    gtk_widget_hide(row->cancel);
    if (!row->failure.empty()) return;  // "failed" came first and said why
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(row->progress), 1.0);
    const std::string text = "Saved as " + row->destination.string();
    gtk_label_set_text(GTK_LABEL(row->status), text.c_str());
    // This is the only place that reveals these buttons, so opening is offered only after a
    // download that ended without failure.
    gtk_widget_show(row->open);
    gtk_widget_show(row->showFolder);
  }

  static void onCancel(GtkButton*, gpointer data) {
    // The row is not touched here; its text and buttons change when the engine answers with
    // "failed".
    webkit_download_cancel(static_cast<Row*>(data)->download.get());
  }

  static void launch(Row& row, const std::filesystem::path& target) {
    GOwned<char> uri(g_filename_to_uri(target.c_str(), nullptr, nullptr));
    GError* raw = nullptr;
    // When the path cannot be turned into a URI, nothing is launched and raw stays null, which is
    // why the message below has a text of its own for a missing error.
    if (uri && g_app_info_launch_default_for_uri(uri.get(), nullptr, &raw)) return;
    GOwned<GError> error(raw);
    const std::string text = "Cannot open " + target.string() + ": " +
                             (error ? error->message : "not a valid file name");
    gtk_label_set_text(GTK_LABEL(row.status), text.c_str());
  }

  // A page of any origin can start a download without a gesture, so a file that the
  // desktop would run (a program, a script, a desktop entry, an installer) is opened only
  // once the user has said yes to a question naming it.
  static void onOpen(GtkButton*, gpointer data) {
    auto* row = static_cast<Row*>(data);
    std::optional<std::string> kind = runnableKind(row->destination);
    if (!kind) {
      launch(*row, row->destination);
      return;
    }
    row->shelf->askBeforeRunning(*row, *kind);
  }

  // Only puts up the question and returns at once; the answer arrives later in onRunAnswer, which
  // does the launching. The dialog is modal to the downloads window and goes with it.
  void askBeforeRunning(Row& row, const std::string& kind) {
    const std::string name = row.destination.filename().string();
    GtkWidget* dialog = gtk_message_dialog_new(
        GTK_WINDOW(window_),
        static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "Open \u201c%s\u201d?", name.c_str());
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(dialog),
        "Its kind: %s. Opening it can run it on this computer with your rights. Open it only "
        "if you trust the site it came from.",
        kind.c_str());
    const std::string title = "Open \u201c" + name + "\u201d?";
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_Open anyway",
                           GTK_RESPONSE_ACCEPT, nullptr);
    // Pressing Enter straight away therefore cancels rather than opens the file.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    // Rows live as long as the process, so the answer always finds its row.
    g_signal_connect(dialog, "response", G_CALLBACK(&Shelf::onRunAnswer), &row);
    gtk_widget_show_all(dialog);
  }

  static void onRunAnswer(GtkDialog* dialog, gint response, gpointer data) {
    auto* row = static_cast<Row*>(data);
    // Any response destroys the dialog, but only the explicit accept launches: closing it by its
    // window frame gives another response and counts as a no.
    gtk_widget_destroy(GTK_WIDGET(dialog));
    if (response == GTK_RESPONSE_ACCEPT) launch(*row, row->destination);
  }

  static void onShowFolder(GtkButton*, gpointer data) {
    auto* row = static_cast<Row*>(data);
    // A folder is opened without the question that onOpen may ask; a failure shows in the same
    // status label.
    launch(*row, row->destination.parent_path());
  }

  GtkEventLoop& loop_;
  std::set<WebKitWebContext*> contexts_;
  SignalConnections contextSignals_;
  // Nothing is ever removed, and the pointers keep each Row in place while the vector grows;
  // signal handlers and open dialogs depend on both.
  std::vector<std::unique_ptr<Row>> rows_;
  GtkWidget* window_ = nullptr;
  GtkWidget* list_ = nullptr;
  SignalConnections windowSignals_;
};

}  // namespace

// Main thread only, as it reaches GTK and engine objects. Calling it again for the same context
// changes nothing.
void followDownloads(GtkEventLoop& loop, WebKitWebContext* context) {
  loop.assertMainThread();
  Shelf::instance(loop).follow(context);
}

// Takes a response decision only, as the cast below requires. True means the decision has been
// made here and the caller must not make another; false leaves it untouched for the caller to
// settle.
bool downloadWhatCannotBeShown(WebKitPolicyDecision* decision) {
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (webkit_response_policy_decision_is_mime_type_supported(response)) return false;
  webkit_policy_decision_download(decision);
  return true;
}

}  // namespace tesvine::platform::gtk
