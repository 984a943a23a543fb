// Gives the library of the tests' precompiled headers something to compile.
