// The built module loaded from outside: every export by name (and on Windows by
// ordinal) resolves, and calls through it compute what the linked library does.
#include <stdint.h>

#include <gtest/gtest.h>

#include <vector>

#include "buffers.h"
#include "vantorel.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

using namespace vantorel::test;

namespace {

struct Export {
    const char* name;
    int ordinal;
};
const Export kExports[] = {
#include "exports.inc"
};

class LoadedModule {
  public:
#ifdef _WIN32
    LoadedModule() : handle_(LoadLibraryA(VANTOREL_MODULE)) {}
    ~LoadedModule() {
        if (handle_) FreeLibrary(handle_);
    }
    void* byName(const char* name) const { return reinterpret_cast<void*>(GetProcAddress(handle_, name)); }
    void* byOrdinal(int ordinal) const {
        return reinterpret_cast<void*>(GetProcAddress(handle_, MAKEINTRESOURCEA(ordinal)));
    }
#else
    LoadedModule() : handle_(dlopen(VANTOREL_MODULE, RTLD_NOW | RTLD_LOCAL)) {}
    ~LoadedModule() {
        if (handle_) dlclose(handle_);
    }
    void* byName(const char* name) const { return dlsym(handle_, name); }
#endif
    bool loaded() const { return handle_ != nullptr; }

  private:
#ifdef _WIN32
    HMODULE handle_;
#else
    void* handle_;
#endif
};

}  // namespace

TEST(Module, EveryExportResolves) {
    LoadedModule module;
    ASSERT_TRUE(module.loaded()) << VANTOREL_MODULE;
    for (const Export& e : kExports) {
        void* byName = module.byName(e.name);
        EXPECT_NE(byName, nullptr) << e.name;
#ifdef _WIN32
        EXPECT_EQ(module.byOrdinal(e.ordinal), byName) << e.name << " @" << e.ordinal;
#endif
    }
    EXPECT_EQ(module.byName("reportError"), nullptr);
    EXPECT_EQ(module.byName("libAlloc"), nullptr);
}

TEST(Module, CallsThroughTheModuleComputeTheSameBits) {
    LoadedModule module;
    ASSERT_TRUE(module.loaded());
    auto mpy = reinterpret_cast<void(VANTOREL_CALL*)(float, float*, int32_t)>(module.byName("zelsbMpy1"));
    ASSERT_NE(mpy, nullptr);
    const std::vector<float> input = randomFloats(37, 77);
    std::vector<float> viaModule = input, linked = input;
    mpy(0.3f, viaModule.data(), 37);
    zelsbMpy1(0.3f, linked.data(), 37);
    for (size_t i = 0; i < input.size(); ++i) EXPECT_EQ(bits(viaModule[i]), bits(linked[i]));
}

#if defined(_WIN32) && defined(__i386__)
// misalignedCall(fn, valBits, dst, n, shift) calls fn(val, dst, n) with the stack
// pointer `shift` bytes below a 16-byte boundary before the arguments are pushed,
// as a host whose compiler keeps only 4-byte alignment may do.
extern "C" void misalignedCall(void* fn, uint32_t valBits, float* dst, int32_t n, uint32_t shift);
asm(".globl _misalignedCall\n"
    "_misalignedCall:\n"
    "  push %ebp\n"
    "  mov %esp, %ebp\n"
    "  push %esi\n"
    "  mov %esp, %esi\n"
    "  and $-16, %esp\n"
    "  sub 24(%ebp), %esp\n"
    "  push 20(%ebp)\n"
    "  push 16(%ebp)\n"
    "  push 12(%ebp)\n"
    "  call *8(%ebp)\n"
    "  mov %esi, %esp\n"
    "  pop %esi\n"
    "  pop %ebp\n"
    "  ret\n");

TEST(Module, ExportsWorkWithAStackAlignedToFourBytes) {
    LoadedModule module;
    ASSERT_TRUE(module.loaded());
    void* mpy = module.byName("zelsbMpy1");
    ASSERT_NE(mpy, nullptr);
    for (uint32_t shift : {0u, 4u, 8u, 12u}) {
        std::vector<float> v = randomFloats(45, shift);
        const std::vector<float> input = v;
        misalignedCall(mpy, bits(2.5f), v.data(), 45, shift);
        for (size_t i = 0; i < v.size(); ++i) ASSERT_EQ(bits(v[i]), bits(2.5f * input[i])) << shift;
    }
}
#endif
