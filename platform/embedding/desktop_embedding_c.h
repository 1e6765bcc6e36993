/*
 * C interface of the desktop embedding, as a native plug-in sees it.
 *
 * Only plain C crosses this boundary. The embedding (a shared library) owns every object behind
 * these handles; a plug-in never frees one.
 *
 * Messenger: one binary messenger per process with two ends. The platform end is what plug-ins
 * get from their registrar; the application end belongs to the application (see
 * desktop_embedding.h). A message sent from one end reaches the handler that the other end set
 * for that channel name. Rules:
 *  - delivery is always queued: a send never runs a handler before it returns, and a handler
 *    never runs inside another handler (no re-entrance);
 *  - messages on one channel are delivered in send order, one at a time;
 *  - every delivered message is answered exactly once with BrisvaleDesktopMessengerRespond; a
 *    second answer for the same response id is ignored; an empty answer (size 0) means "not
 *    implemented"; a message to a channel without a handler is answered by the embedding at once
 *    (queued) with the status BRISVALE_DESKTOP_REPLY_NO_HANDLER;
 *  - reply callbacks run on the GUI thread, exactly once per send that passed one, also when the
 *    embedding shuts down (then with BRISVALE_DESKTOP_REPLY_NO_HANDLER);
 *  - handlers of the platform end run on the GUI thread, except on channels marked for the
 *    worker thread: those run on the embedding's one worker thread, in arrival order;
 *  - application-end handlers always run on the GUI thread.
 * Send, respond and set-callback may be called from any thread.
 *
 * Top-level window-procedure delegates see the messages of the main window only, on the GUI
 * thread, before the default handling, in registration order; the first that returns true wins
 * and its *result becomes the window procedure's result. Ids start at 1 and are never reused.
 *
 * Payloads are never logged by the embedding.
 */
#ifndef PLATFORM_EMBEDDING_DESKTOP_EMBEDDING_C_H
#define PLATFORM_EMBEDDING_DESKTOP_EMBEDDING_C_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(BRISVALE_DESKTOP_EMBEDDING_BUILDING)
#define BRISVALE_DESKTOP_EXPORT __declspec(dllexport)
#else
#define BRISVALE_DESKTOP_EXPORT __declspec(dllimport)
#endif
#else
#define BRISVALE_DESKTOP_EXPORT __attribute__((visibility("default")))
#endif

/* What a plug-in library uses to mark its one export. */
#if defined(__cplusplus)
#define BRISVALE_DESKTOP_PLUGIN_EXTERN extern "C"
#else
#define BRISVALE_DESKTOP_PLUGIN_EXTERN
#endif
#if defined(_WIN32)
#define BRISVALE_DESKTOP_PLUGIN_EXPORT BRISVALE_DESKTOP_PLUGIN_EXTERN __declspec(dllexport)
#else
#define BRISVALE_DESKTOP_PLUGIN_EXPORT BRISVALE_DESKTOP_PLUGIN_EXTERN __attribute__((visibility("default")))
#endif

#if defined(__cplusplus)
extern "C" {
#endif

typedef struct BrisvaleDesktopPluginRegistrar* BrisvaleDesktopPluginRegistrarRef;
typedef struct BrisvaleDesktopMessenger* BrisvaleDesktopMessengerRef;
typedef struct BrisvaleDesktopView* BrisvaleDesktopViewRef;

/* Identifies one delivered message until it is answered. Never 0, never reused. */
typedef uint64_t BrisvaleDesktopResponseId;

/* The registration export every plug-in library has. */
typedef void (*BrisvaleDesktopPluginRegisterFunction)(BrisvaleDesktopPluginRegistrarRef registrar);

/* ---- registrar ---------------------------------------------------------------------------- */

/* The platform end of the messenger; it outlives every plug-in. NULL after shutdown. */
BRISVALE_DESKTOP_EXPORT BrisvaleDesktopMessengerRef
BrisvaleDesktopPluginRegistrarGetMessenger(BrisvaleDesktopPluginRegistrarRef registrar);

/* The view the plug-in was registered with; NULL for a dead registrar. */
BRISVALE_DESKTOP_EXPORT BrisvaleDesktopViewRef
BrisvaleDesktopPluginRegistrarGetView(BrisvaleDesktopPluginRegistrarRef registrar);

/* Native handle of the view's top-level window (an HWND on Windows; the handle the Win32 layer
 * knows on other systems); NULL while there is none (headless hosts). */
BRISVALE_DESKTOP_EXPORT void* BrisvaleDesktopViewGetWindowHandle(BrisvaleDesktopViewRef view);

/* Called once on the GUI thread when the embedding shuts down; afterwards the registrar handle
 * is dead (calls through it do nothing) and messages to the plug-in's channels get no handler.
 * Setting a new handler replaces the old one; NULL clears it. */
typedef void (*BrisvaleDesktopRegistrarDestroyedCallback)(BrisvaleDesktopPluginRegistrarRef registrar, void* user_data);
BRISVALE_DESKTOP_EXPORT void BrisvaleDesktopPluginRegistrarSetDestructionHandler(
    BrisvaleDesktopPluginRegistrarRef registrar, BrisvaleDesktopRegistrarDestroyedCallback callback, void* user_data);

/* A setting the host gives its plug-ins (for example a shorter wait in a test; the release runner
 * sets none). Returns the text's length in bytes without the terminating NUL, or -1 when the host
 * set nothing under that name (or the registrar is dead). When buffer_size is larger than that
 * length the text and its NUL are copied into buffer; otherwise buffer is left alone, so a caller
 * may ask with a NULL buffer first. */
BRISVALE_DESKTOP_EXPORT int64_t BrisvaleDesktopPluginRegistrarGetSetting(BrisvaleDesktopPluginRegistrarRef registrar,
                                                                         const char* name, char* buffer,
                                                                         size_t buffer_size);

/* ---- top-level window-procedure delegates --------------------------------------------------- */

/* Answer true when handled (then *result is the window procedure's result), false to pass the
 * message on to the next delegate and then to the default handling. */
typedef bool (*BrisvaleDesktopWindowProcDelegate)(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                                                  void* user_data, intptr_t* result);

/* Returns the delegate's id (>= 1), or 0 when the registrar is dead or delegate is NULL. */
BRISVALE_DESKTOP_EXPORT int32_t BrisvaleDesktopPluginRegistrarRegisterTopLevelWindowProcDelegate(
    BrisvaleDesktopPluginRegistrarRef registrar, BrisvaleDesktopWindowProcDelegate delegate, void* user_data);

/* Safe during a dispatch (the delegate is not called again); unknown ids are ignored. */
BRISVALE_DESKTOP_EXPORT void BrisvaleDesktopPluginRegistrarUnregisterTopLevelWindowProcDelegate(
    BrisvaleDesktopPluginRegistrarRef registrar, int32_t delegate_id);

/* ---- messenger ------------------------------------------------------------------------------ */

typedef enum BrisvaleDesktopReplyStatus {
  /* The receiver answered; size 0 means it answered "not implemented". */
  BRISVALE_DESKTOP_REPLY_ANSWERED = 0,
  /* No handler was set for the channel on the other end, or the embedding shut down. */
  BRISVALE_DESKTOP_REPLY_NO_HANDLER = 1
} BrisvaleDesktopReplyStatus;

typedef enum BrisvaleDesktopHandlerThread {
  BRISVALE_DESKTOP_THREAD_GUI = 0,
  BRISVALE_DESKTOP_THREAD_WORKER = 1
} BrisvaleDesktopHandlerThread;

/* A message for this end. data is valid only during the call; the message must be answered
 * with BrisvaleDesktopMessengerRespond(messenger, response_id, ...), now or later, from any
 * thread. */
typedef void (*BrisvaleDesktopMessageCallback)(BrisvaleDesktopMessengerRef messenger, const char* channel,
                                               const uint8_t* data, size_t size, BrisvaleDesktopResponseId response_id,
                                               void* user_data);

/* The answer to a send. data is valid only during the call. */
typedef void (*BrisvaleDesktopReplyCallback)(const uint8_t* data, size_t size, BrisvaleDesktopReplyStatus status,
                                             void* user_data);

/* Sets this end's handler for the channel, or clears it when callback is NULL: with user_data
 * NULL whatever is set is cleared, with user_data set only a handler registered with that same
 * user_data is (so an owner never clears a successor's handler). When it returns, a replaced or
 * cleared callback is not running on another thread and is never called again (called from the
 * thread that runs it, it does not wait). */
BRISVALE_DESKTOP_EXPORT void BrisvaleDesktopMessengerSetCallback(BrisvaleDesktopMessengerRef messenger,
                                                                 const char* channel,
                                                                 BrisvaleDesktopMessageCallback callback,
                                                                 void* user_data);

/* Chooses the thread that runs the platform end's handler of the channel (GUI by default).
 * Takes effect for messages sent afterwards. */
BRISVALE_DESKTOP_EXPORT void BrisvaleDesktopMessengerSetChannelThread(BrisvaleDesktopMessengerRef messenger,
                                                                      const char* channel,
                                                                      BrisvaleDesktopHandlerThread thread);

/* Queues the message for the other end. reply may be NULL (fire and forget). Returns false when
 * the message was not queued (dead messenger, shutdown, NULL channel); then reply is never
 * called. data may be NULL when size is 0. */
BRISVALE_DESKTOP_EXPORT bool BrisvaleDesktopMessengerSend(BrisvaleDesktopMessengerRef messenger, const char* channel,
                                                          const uint8_t* data, size_t size,
                                                          BrisvaleDesktopReplyCallback reply, void* user_data);

/* Answers a delivered message; size 0 means "not implemented". A second answer, or an answer
 * after shutdown, is ignored. */
BRISVALE_DESKTOP_EXPORT void BrisvaleDesktopMessengerRespond(BrisvaleDesktopMessengerRef messenger,
                                                             BrisvaleDesktopResponseId response_id, const uint8_t* data,
                                                             size_t size);

#if defined(__cplusplus)
}
#endif

#endif
