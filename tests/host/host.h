/* Support for the host programs: loading the built module, looking its functions up,
 * and moving floats as bit patterns. */
#ifndef VANTOREL_HOST_H
#define VANTOREL_HOST_H

#include <stdint.h>
#include <stdio.h>
#include <string.h>

static inline uint32_t bitsOf(float f) {
    uint32_t b;
    memcpy(&b, &f, 4);
    return b;
}

static inline float floatOf(uint32_t b) {
    float f;
    memcpy(&f, &b, 4);
    return f;
}

#ifdef _WIN32
#include <windows.h>
typedef HMODULE Handle;
static inline Handle openModule(const char* path) { return LoadLibraryA(path); }
static inline void* lookUp(Handle h, const char* name) { return (void*)GetProcAddress(h, name); }
#else
#include <dlfcn.h>
typedef void* Handle;
static inline Handle openModule(const char* path) { return dlopen(path, RTLD_NOW); }
static inline void* lookUp(Handle h, const char* name) { return dlsym(h, name); }
#endif

/* The function exported as `name`, or null. On Windows it must also be exported at
 * `ordinal`. Each miss is printed and counted in *failures. */
static inline void* resolve(Handle h, const char* name, int ordinal, int* failures) {
    void* fn = lookUp(h, name);
    if (!fn) {
        fprintf(stderr, "%s not exported\n", name);
        ++*failures;
    }
#ifdef _WIN32
    if ((void*)GetProcAddress(h, MAKEINTRESOURCEA(ordinal)) != fn) {
        fprintf(stderr, "%s is not at ordinal %d\n", name, ordinal);
        ++*failures;
    }
#else
    (void)ordinal;
#endif
    return fn;
}

#endif
