// Gives the library of the Windows sources' precompiled header something to compile.
