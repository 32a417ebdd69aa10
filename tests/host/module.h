/* Loading the built module and looking its functions up, for the host programs. */
#ifndef VANTOREL_HOST_MODULE_H
#define VANTOREL_HOST_MODULE_H

#include <stdio.h>

#ifdef _WIN32
#include <windows.h>
typedef HMODULE Handle;
static Handle openModule(const char* path) { return LoadLibraryA(path); }
static void* lookUp(Handle h, const char* name) { return (void*)GetProcAddress(h, name); }
#else
#include <dlfcn.h>
typedef void* Handle;
static Handle openModule(const char* path) { return dlopen(path, RTLD_NOW); }
static void* lookUp(Handle h, const char* name) { return dlsym(h, name); }
#endif

/* The function exported as `name`, or null. On Windows it must also be exported at
 * `ordinal`. Each miss is printed and counted in *failures. */
static void* resolve(Handle h, const char* name, int ordinal, int* failures) {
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
