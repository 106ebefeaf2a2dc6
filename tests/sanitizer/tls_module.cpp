// 24 bytes of thread-local data: the dynamic linker allocates them with malloc(24) when a thread first
// touches them.
thread_local char block[24] = {1};

extern "C" char* touchBlock() {
    return block;
}
