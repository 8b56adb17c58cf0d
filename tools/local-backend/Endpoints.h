#pragma once
// Each area of the HTTP interface registers its endpoints on the backend from its own file.
// A new area adds its function here and one call in LocalBackend's constructor.
class LocalBackend;

void registerAccountEndpoints(LocalBackend &backend);  // login, getToken
void registerCountryEndpoints(LocalBackend &backend);  // getCountries
void registerEchoEndpoint(LocalBackend &backend);      // echo, for request-shape tests
void registerCardEndpoints(LocalBackend &backend); // getUserPersonalProfile, getCustomerPersonalProfile, getBusinessProfile, getCustomerBusinessProfile
void registerBusinessCardEndpoints(LocalBackend &backend); // updateBusinessProfile, updateBusinessImage, updateBusinessCard, deleteBusinessCard
void registerConnectionEndpoints(LocalBackend &backend); // the connection lists: get, delete, clean, change type
void registerHomeEndpoints(LocalBackend &backend); // getDefaultprofile, setDefaultprofile, logout
void registerOneTimePasswordEndpoints(LocalBackend &backend); // sendOtp, generateOtp, verifyOtp, register
void registerPasswordEndpoints(LocalBackend &backend); // updatePassword, setPassword, changePassword
void registerFacebookProvider(LocalBackend &backend); // the sign-in provider: dialog, token, Graph "me"
void registerInformationEndpoints(LocalBackend &backend); // getFaq, getAboutUs, getContactUs
void registerRequestEndpoints(LocalBackend &backend); // connectionRequests, acceptRequests, deleteRequests, acceptAndSendMultipleRequests
