#pragma once
// ServicesBuilder: the platform services' objects of the main scene, and the pump that hands the SDKs'
// answers to the main loop.
class ServicesBuilder {
 public:
  static void Build();
};
