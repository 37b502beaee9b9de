#pragma once
// Every heap allocation of the test program is counted (the global
// allocation functions are replaced in AllocationCounter.cpp), so a test can
// show that a piece of steady-state work allocates nothing.
long AllocationCount();
