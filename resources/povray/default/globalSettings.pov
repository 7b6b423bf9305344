// Global settings of the scene: the working gamma and, when asked, radiosity (its
// high-quality values when doRadiosityHQ is set).
#ifndef (assumedGamma) #declare assumedGamma = 1.0; #end
#ifndef (doRadiosity) #declare doRadiosity = false; #end
#ifndef (doRadiosityHQ) #declare doRadiosityHQ = false; #end

global_settings {
 assumed_gamma assumedGamma
 max_trace_level 10
 #if (doRadiosity)
  radiosity {
   #if (doRadiosityHQ)
    pretrace_start 0.08
    pretrace_end 0.005
    count 400
    nearest_count 10
    error_bound 0.5
    recursion_limit 2
   #else
    pretrace_start 0.08
    pretrace_end 0.02
    count 60
    nearest_count 5
    error_bound 1.5
    recursion_limit 1
   #end
   low_error_factor 0.5
   gray_threshold 0
   brightness 1
   adc_bailout 0.005
  }
 #end
}
