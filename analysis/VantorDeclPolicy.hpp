// VantorDeclPolicy.hpp - the first pass: every function and class of a document.
//
// The top-level policy of the first parse. While the outermost unit is open
// it keeps a FunctionSignaturePolicy and a ClassPolicy listening and files
// what they report into a FunctionTracker and a ClassTracker, so that the
// second pass knows functions and classes defined further down than their
// uses. Part of the analysis layer; the policy owns its two children and
// its trackers, and the dispatcher it is given to owns the policy.
#ifndef VANTOR_ANALYSIS_VANTORDECLPOLICY_HPP
#define VANTOR_ANALYSIS_VANTORDECLPOLICY_HPP

#include <initializer_list>
#include <memory>

#include "analysis/ClassTracker.hpp"
#include "analysis/FunctionTracker.hpp"
#include "dispatch/EventListener.hpp"
#include "dispatch/PolicyDispatcher.hpp"
#include "dispatch/PolicyListener.hpp"
#include "dispatch/VarselEventContext.hpp"
#include "policies/ClassPolicy.hpp"
#include "policies/FunctionSignaturePolicy.hpp"

/// Collects the document's functions and classes into two trackers.
///
/// For an archive the children listen across all units, so the trackers
/// span the whole document. A document without any unit leaves both empty.
class VantorDeclPolicy : public VarselEventDispatch::EventListener,
                         public VarselEventDispatch::PolicyDispatcher,
                         public VarselEventDispatch::PolicyListener {
 public:
  /// The two trackers handed from the first pass to the second, by value.
  struct VantorDeclData {
    ClassTracker classTracker;        ///< every class and struct, by name
    FunctionTracker functionTracker;  ///< every function definition, by name and arity
  };

  /// Starts with the given policy listeners (the driver passes none).
  VantorDeclPolicy(std::initializer_list<VarselEventDispatch::PolicyListener*> listeners);
  ~VantorDeclPolicy() override;

  VantorDeclPolicy(const VantorDeclPolicy&) = delete;
  VantorDeclPolicy& operator=(const VantorDeclPolicy&) = delete;

  /// Files a function reported by the signature child (later definitions
  /// replace earlier ones with the same key) or a batch of classes reported
  /// by the class child (in batch order, last of a name wins); ignores
  /// everything else.
  void Notify(const VarselEventDispatch::PolicyDispatcher* policy,
              const VarselEventDispatch::VarselEventContext& ctx) override;
  /// A newly allocated copy of the trackers (a VantorDeclData*), owned by
  /// the caller.
  void* DataInner() const override;

  /// A copy of the trackers as they stand; the driver calls it after the parse.
  VantorDeclData GetData() const;

 private:
  void InitializeEventHandlers();

  VantorDeclData data;
  std::unique_ptr<FunctionSignaturePolicy> signaturePolicy;
  std::unique_ptr<ClassPolicy> classPolicy;
};

#endif  // VANTOR_ANALYSIS_VANTORDECLPOLICY_HPP
