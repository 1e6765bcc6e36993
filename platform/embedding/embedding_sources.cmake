# Source lists of the embedding's plain C++ parts, shared by this folder's CMakeLists.txt and the
# mingw-w64 build of the plug-in (tarnwick_windows_vpn/windows/wine), so both compile the same
# files. Paths are relative to this folder.
set(PLATFORM_EMBEDDING_CODEC_SOURCES
  encodable_value.h encodable_value.cpp
  standard_codec.h standard_codec.cpp
)
# The embedding's rules and its C interface; the Qt embedding and the Windows test host wrap it.
set(PLATFORM_EMBEDDING_CORE_SOURCES
  desktop_embedding_c.h
  embedding_core.h embedding_core.cpp
)
set(PLATFORM_EMBEDDING_CLIENT_SOURCES
  binary_messenger.h binary_messenger.cpp
  method_call.h
  method_channel.h method_channel.cpp
  method_result.h method_result.cpp
  plugin_registrar.h plugin_registrar.cpp
)
