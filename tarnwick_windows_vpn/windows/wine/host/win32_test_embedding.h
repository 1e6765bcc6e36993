/*
 * platform_embedding.dll of the Windows test host: the embedding's own core
 * (platform/embedding/embedding_core.h) with the GUI thread's queue served by a message-only
 * window, so a plain Win32 program (no Qt) hosts plug-ins the way the application's embedding
 * does. Plug-ins import the C interface of desktop_embedding_c.h from it; the functions below are
 * what the host drives it with. Call them on the GUI thread (the thread that created the
 * embedding), which must pump its window messages.
 */
#ifndef TARNWICK_WINE_HOST_WIN32_TEST_EMBEDDING_H
#define TARNWICK_WINE_HOST_WIN32_TEST_EMBEDDING_H

#include <windows.h>

#include "platform/embedding/desktop_embedding_c.h"

#if defined(__cplusplus)
extern "C" {
#endif

typedef struct BrisvaleTestEmbedding* BrisvaleTestEmbeddingRef;

/* NULL when the message-only window cannot be made. */
BRISVALE_DESKTOP_EXPORT BrisvaleTestEmbeddingRef BrisvaleTestEmbeddingCreate(void);
/* Shuts down first when that has not happened yet. */
BRISVALE_DESKTOP_EXPORT void BrisvaleTestEmbeddingDestroy(BrisvaleTestEmbeddingRef embedding);

BRISVALE_DESKTOP_EXPORT BrisvaleDesktopMessengerRef
BrisvaleTestEmbeddingAppMessenger(BrisvaleTestEmbeddingRef embedding);
BRISVALE_DESKTOP_EXPORT void BrisvaleTestEmbeddingSetChannelThread(BrisvaleTestEmbeddingRef embedding,
                                                                   const char* channel,
                                                                   BrisvaleDesktopHandlerThread thread);
BRISVALE_DESKTOP_EXPORT void BrisvaleTestEmbeddingSetPluginSetting(BrisvaleTestEmbeddingRef embedding, const char* name,
                                                                   const char* value);
BRISVALE_DESKTOP_EXPORT void BrisvaleTestEmbeddingSetWindowHandle(BrisvaleTestEmbeddingRef embedding, HWND window);

/* A new registrar, then the plug-in's registration export called with it. */
BRISVALE_DESKTOP_EXPORT BrisvaleDesktopPluginRegistrarRef BrisvaleTestEmbeddingRegisterPlugin(
    BrisvaleTestEmbeddingRef embedding, const char* name, BrisvaleDesktopPluginRegisterFunction register_function);

/* Feeds one message of the main window to the top-level delegates; true when one handled it
 * (then *result is the window procedure's result). */
BRISVALE_DESKTOP_EXPORT bool BrisvaleTestEmbeddingDispatchWindowMessage(BrisvaleTestEmbeddingRef embedding, HWND window,
                                                                        UINT message, WPARAM wparam, LPARAM lparam,
                                                                        LRESULT* result);
BRISVALE_DESKTOP_EXPORT size_t BrisvaleTestEmbeddingWindowProcDelegateCount(BrisvaleTestEmbeddingRef embedding);

/* The ordered tear-down of the core: plug-ins' destruction handlers, worker joined, what is left
 * answered with "no handler". */
BRISVALE_DESKTOP_EXPORT void BrisvaleTestEmbeddingShutdown(BrisvaleTestEmbeddingRef embedding);

#if defined(__cplusplus)
}
#endif

#endif
