// The object the shared precompiled header is built beside; it holds no code.
