// The built module loaded from outside: every export by name (and on Windows by
// ordinal) resolves, and calls through it compute what the linked library does.
#include <stdint.h>
#include <string.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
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

// Each test opens the module through its own LoadedModule, fetches entry points by name and
// compares what they give with the directly linked functions, float pattern against float pattern.
// A table of names and ordinals drives the check on resolution; the other tests name the functions
// they need. Fetched pointers stay usable only while that LoadedModule lives, because its
// destructor unloads the module. Two assembly helpers, one for 32-bit and one for 64-bit Windows,
// make calls under stack and register conditions that C++ cannot set up itself.
struct Export {
    const char* name;
    int ordinal;
};
// The included text is pasted in as the initializer list, so each entry must supply a name and
// then an ordinal. The ordinals are read only on Windows.
const Export kExports[] = {
#include "exports.inc"
};

// Owns one handle and releases it once in the destructor, so helpers take the object by reference
// rather than by copy.
class LoadedModule {
  public:
#ifdef _WIN32
    LoadedModule() : handle_(LoadLibraryA(VANTOREL_MODULE)) {}
    ~LoadedModule() {
        if (handle_) FreeLibrary(handle_);
    }
    void* byName(const char* name) const { return reinterpret_cast<void*>(GetProcAddress(handle_, name)); }
    void* byOrdinal(int ordinal) const {
        // MAKEINTRESOURCEA puts the number in the low 16 bits of the pointer argument, which is
        // how GetProcAddress tells an ordinal from a name.
        return reinterpret_cast<void*>(GetProcAddress(handle_, MAKEINTRESOURCEA(ordinal)));
    }
#else
    // RTLD_NOW makes an unresolved symbol fail here instead of at the first call; RTLD_LOCAL keeps
    // the module's symbols from satisfying references in libraries loaded later.
    LoadedModule() : handle_(dlopen(VANTOREL_MODULE, RTLD_NOW | RTLD_LOCAL)) {}
    ~LoadedModule() {
        if (handle_) dlclose(handle_);
    }
    void* byName(const char* name) const { return dlsym(handle_, name); }
#endif
    // Must be checked before any lookup: the constructor reports nothing, and with glibc a null
    // handle means RTLD_DEFAULT, so dlsym could find the test program's own symbols instead.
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
        // Equal addresses show that the ordinal belongs to this very name, not just to some
        // export.
        EXPECT_EQ(module.byOrdinal(e.ordinal), byName) << e.name << " @" << e.ordinal;
#endif
    }
    // Names that must stay internal: a lookup that succeeds here means the export list has grown
    // too wide.
    EXPECT_EQ(module.byName("reportError"), nullptr);
    EXPECT_EQ(module.byName("libAlloc"), nullptr);
}

TEST(Module, CallsThroughTheModuleComputeTheSameBits) {
    LoadedModule module;
    ASSERT_TRUE(module.loaded());
    // The cast is unchecked, so the signature and the calling convention must match the export
    // exactly.
    auto mpy = reinterpret_cast<void(VANTOREL_CALL*)(float, float*, int32_t)>(module.byName("zelsbMpy1"));
    ASSERT_NE(mpy, nullptr);
    const std::vector<float> input = randomFloats(37, 77);
    // The function works in place, so each run needs its own copy of the input.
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
// The arguments are pushed right to left, the float as its raw 4-byte pattern. Three pushes take
// 12 bytes, so shift 4 gives a 16-byte boundary at the call (4 + 12 = 16), while 0, 8 and 12 miss
// it. The old stack pointer waits in esi, which a callee must preserve; restoring from it works
// whether or not the callee pops its arguments.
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
    // These four shifts are all the 4-byte positions within a 16-byte block.
    for (uint32_t shift : {0u, 4u, 8u, 12u}) {
        std::vector<float> v = randomFloats(45, shift);
        const std::vector<float> input = v;
        misalignedCall(mpy, bits(2.5f), v.data(), 45, shift);
        for (size_t i = 0; i < v.size(); ++i) ASSERT_EQ(bits(v[i]), bits(2.5f * input[i])) << shift;
    }
}
#endif

#if defined(_WIN32) && defined(__x86_64__)
// callMarked(fn, args, marks) calls fn(args[0], ..., args[4]) by the Windows x64 convention
// with xmm6..xmm15 loaded from marks (16 bytes each), then stores what those registers hold
// after the call back into marks. Its caller's xmm6..xmm15 are kept.
extern "C" void callMarked(void* fn, const uint64_t* args, uint8_t* marks);
// Three pushes after the return address and 208 bytes keep rsp on a 16-byte boundary at the call.
// From rsp up, the frame holds 32 bytes of shadow space, the fifth argument at 32, and the
// caller's ten registers from 48 to 207. The function pointer moves to rax because rcx is about to
// take the first argument; marks stays in rdi, which the callee must preserve. Only integers and
// pointers can be passed, as floats would travel in xmm0 to xmm3.
asm(".globl callMarked\n"
    "callMarked:\n"
    "  push %rbp\n"
    "  mov %rsp, %rbp\n"
    "  push %rsi\n"
    "  push %rdi\n"
    "  sub $208, %rsp\n"
    "  mov %rcx, %rax\n"
    "  mov %rdx, %rsi\n"
    "  mov %r8, %rdi\n"
    "  movdqu %xmm6, 48(%rsp)\n"
    "  movdqu %xmm7, 64(%rsp)\n"
    "  movdqu %xmm8, 80(%rsp)\n"
    "  movdqu %xmm9, 96(%rsp)\n"
    "  movdqu %xmm10, 112(%rsp)\n"
    "  movdqu %xmm11, 128(%rsp)\n"
    "  movdqu %xmm12, 144(%rsp)\n"
    "  movdqu %xmm13, 160(%rsp)\n"
    "  movdqu %xmm14, 176(%rsp)\n"
    "  movdqu %xmm15, 192(%rsp)\n"
    "  movdqu 0(%rdi), %xmm6\n"
    "  movdqu 16(%rdi), %xmm7\n"
    "  movdqu 32(%rdi), %xmm8\n"
    "  movdqu 48(%rdi), %xmm9\n"
    "  movdqu 64(%rdi), %xmm10\n"
    "  movdqu 80(%rdi), %xmm11\n"
    "  movdqu 96(%rdi), %xmm12\n"
    "  movdqu 112(%rdi), %xmm13\n"
    "  movdqu 128(%rdi), %xmm14\n"
    "  movdqu 144(%rdi), %xmm15\n"
    "  mov 32(%rsi), %r10\n"
    "  mov %r10, 32(%rsp)\n"
    "  mov 0(%rsi), %rcx\n"
    "  mov 8(%rsi), %rdx\n"
    "  mov 16(%rsi), %r8\n"
    "  mov 24(%rsi), %r9\n"
    "  call *%rax\n"
    "  movdqu %xmm6, 0(%rdi)\n"
    "  movdqu %xmm7, 16(%rdi)\n"
    "  movdqu %xmm8, 32(%rdi)\n"
    "  movdqu %xmm9, 48(%rdi)\n"
    "  movdqu %xmm10, 64(%rdi)\n"
    "  movdqu %xmm11, 80(%rdi)\n"
    "  movdqu %xmm12, 96(%rdi)\n"
    "  movdqu %xmm13, 112(%rdi)\n"
    "  movdqu %xmm14, 128(%rdi)\n"
    "  movdqu %xmm15, 144(%rdi)\n"
    "  movdqu 48(%rsp), %xmm6\n"
    "  movdqu 64(%rsp), %xmm7\n"
    "  movdqu 80(%rsp), %xmm8\n"
    "  movdqu 96(%rsp), %xmm9\n"
    "  movdqu 112(%rsp), %xmm10\n"
    "  movdqu 128(%rsp), %xmm11\n"
    "  movdqu 144(%rsp), %xmm12\n"
    "  movdqu 160(%rsp), %xmm13\n"
    "  movdqu 176(%rsp), %xmm14\n"
    "  movdqu 192(%rsp), %xmm15\n"
    "  add $208, %rsp\n"
    "  pop %rdi\n"
    "  pop %rsi\n"
    "  pop %rbp\n"
    "  ret\n");

namespace {

// Calls the module's `name` with xmm6..xmm15 marked and expects the marks back: hosts built
// with other compilers keep values there across calls.
void expectVectorRegistersKept(const LoadedModule& module, const char* name,
                               std::initializer_list<uint64_t> argList) {
    void* fn = module.byName(name);
    // A failure here leaves only this helper; the calling test carries on.
    ASSERT_NE(fn, nullptr) << name;
    // Five slots are always passed, so argList may hold at most five values; unused ones stay zero
    // and a function with fewer parameters ignores them.
    uint64_t args[5] = {};
    std::copy(argList.begin(), argList.end(), args);
    uint8_t marks[160], want[160];
    // 37 is odd, so the 160 bytes are all different modulo 256 and even two swapped registers show
    // up. Byte 0 is 11, and byte 16, the first of xmm7, is 603 - 512 = 91.
    for (int i = 0; i < 160; ++i) want[i] = marks[i] = static_cast<uint8_t>(i * 37 + 11);
    callMarked(fn, args, marks);
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(memcmp(marks + 16 * r, want + 16 * r, 16), 0) << name << " changed xmm" << r + 6;
}

uint64_t arg(const void* p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

// The heavier kernels (FFT, FIR, IIR, square root and logarithm, polar conversion) run at the
// CPU's best level; each result must also equal the linked library's.
TEST(Module, ExportsKeepTheCalleeSavedVectorRegisters) {
    LoadedModule module;
    ASSERT_TRUE(module.loaded());
    // These are constant expressions, which lets them stand in a braced list of uint64_t without a
    // narrowing error. The two extra floats make room for n/2 + 1 = 2049 complex bins in place.
    const int order = 12, n = 1 << order, len = 1001;
    const std::vector<float> input = randomFloats(n + 2, 91);

    std::vector<float> viaModule = input, linked = input;
    expectVectorRegistersKept(module, "zelsRealFft", {arg(viaModule.data()), order, FftForward});
    zelsRealFft(linked.data(), order, FftForward);
    // The inverse takes the forward result as its input, so a difference in either transform
    // reaches the comparison below.
    expectVectorRegistersKept(module, "zelsCcsFft", {arg(viaModule.data()), order, FftInverse});
    zelsCcsFft(linked.data(), order, FftInverse);
    for (int i = 0; i < n; ++i) ASSERT_EQ(bits(viaModule[i]), bits(linked[i])) << "FFT " << i;

    std::vector<float> taps = randomFloats(31, 92), delay(31), out(len), outLinked(len);
    FirTapState tapSt;
    FirDelayState dlySt, dlyLinked;
    std::vector<float> delayLinked(31);
    // The linked library prepares the states and the module then filters with them, so both must
    // agree on the structure layout. The taps are shared, but each run has its own delay line and
    // starts from the same history.
    zelsFirlInit(taps.data(), 31, &tapSt);
    zelsFirlInitDlyl(&tapSt, delay.data(), &dlySt);
    zelsFirlSetDlyl(&tapSt, nullptr, &dlySt);
    zelsFirlInitDlyl(&tapSt, delayLinked.data(), &dlyLinked);
    zelsFirlSetDlyl(&tapSt, nullptr, &dlyLinked);
    expectVectorRegistersKept(module, "zelsbFirl",
                              {arg(&tapSt), arg(&dlySt), arg(input.data()), arg(out.data()), len});
    zelsbFirl(&tapSt, &dlyLinked, input.data(), outLinked.data(), len);
    for (int i = 0; i < len; ++i) ASSERT_EQ(bits(out[i]), bits(outLinked[i])) << "FIR " << i;

    using IirInit = void(VANTOREL_CALL*)(int32_t, const float*, int32_t, IirState*);
    using IirFree = int32_t(VANTOREL_CALL*)(IirState*);
    // Three feed-forward taps, then three feedback taps. The poles have magnitude sqrt(0.25) =
    // 0.5, so the output stays bounded over the 1001 samples.
    const float iirTaps[6] = {0.2f, 0.3f, 0.2f, 1.0f, -0.5f, 0.25f};
    // The module's state is set up and freed by the module's own functions, so no memory passes
    // from one copy of the library to the other's release.
    auto iirInit = reinterpret_cast<IirInit>(module.byName("zelsIirInit"));
    auto iirFree = reinterpret_cast<IirFree>(module.byName("zelIirFree"));
    ASSERT_NE(iirInit, nullptr);
    ASSERT_NE(iirFree, nullptr);
    IirState st, stLinked;
    iirInit(IirTypeDirect, iirTaps, 2, &st);
    zelsIirInit(IirTypeDirect, iirTaps, 2, &stLinked);
    expectVectorRegistersKept(module, "zelsbIir", {arg(&st), arg(input.data()), arg(out.data()), len});
    zelsbIir(&stLinked, input.data(), outLinked.data(), len);
    // Both states are freed before the comparison, because a failing ASSERT_EQ returns from the
    // test at once.
    iirFree(&st);
    zelIirFree(&stLinked);
    for (int i = 0; i < len; ++i) ASSERT_EQ(bits(out[i]), bits(outLinked[i])) << "IIR " << i;

    std::vector<float> positive = randomFloats(len, 93);
    for (float& v : positive) v = std::fabs(v);
    // The root overwrites its input and needs two copies; the logarithm writes elsewhere, so both
    // runs read the same vector.
    std::vector<float> root = positive, rootLinked = positive;
    expectVectorRegistersKept(module, "zelsbSqrt1", {arg(root.data()), len});
    zelsbSqrt1(rootLinked.data(), len);
    expectVectorRegistersKept(module, "zelsbLn2", {arg(positive.data()), arg(out.data()), len});
    zelsbLn2(positive.data(), outLinked.data(), len);
    for (int i = 0; i < len; ++i) {
        ASSERT_EQ(bits(root[i]), bits(rootLinked[i])) << "sqrt " << i;
        ASSERT_EQ(bits(out[i]), bits(outLinked[i])) << "ln " << i;
    }

    std::vector<ComplexFloat> z(len);
    // Takes 2 * 1001 = 2002 of the 4098 random floats as real and imaginary parts.
    for (int i = 0; i < len; ++i) z[i] = {input[2 * i], input[2 * i + 1]};
    std::vector<float> mag(len), phase(len), magLinked(len), phaseLinked(len);
    expectVectorRegistersKept(module, "zelcbCartToPolar",
                              {arg(z.data()), arg(mag.data()), arg(phase.data()), len});
    zelcbCartToPolar(z.data(), magLinked.data(), phaseLinked.data(), len);
    for (int i = 0; i < len; ++i) {
        ASSERT_EQ(bits(mag[i]), bits(magLinked[i])) << "magnitude " << i;
        ASSERT_EQ(bits(phase[i]), bits(phaseLinked[i])) << "phase " << i;
    }
}
#endif
