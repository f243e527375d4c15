#pragma once
// Times of this process as the kernel keeps them.

// Seconds since the kernel started this process (10 ms resolution).
double SecondsSinceProcessStart();
// Seconds of CPU used so far by all threads of this process, user and system.
double ProcessCpuSeconds();
